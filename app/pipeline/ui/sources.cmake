# The guided tour: the panel on which detail pictures are assigned to the web-spin export's
# hotspots, with its tiles.
list(APPEND pipeline_sources
    ui/tour_item.h
    ui/tour_item.cpp
    ui/guided_tour.h
    ui/guided_tour.cpp)
list(APPEND pipeline_libs ov_image ov_widgets tessaline_resources)
