# The project database ("projects.db"): projects, labels, finished shots, the revisions the media
# service confirmed per VIN, and the folders of completed uploads to clean up.
list(APPEND pipeline_sources
    database/project_database.h
    database/project_database.cpp)
list(APPEND pipeline_libs zbk_db Qt5::Sql)
