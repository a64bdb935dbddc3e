# The customer media-service provider: its package, provider, settings record and editor.
list(APPEND uploads_sources
    media_service/tarsken_media_service_answer.cpp
    media_service/tarsken_media_service_network.cpp
    media_service/tarsken_media_service_package.cpp
    media_service/tarsken_media_service_settings.cpp
    media_service/tarsken_media_service_provider.cpp
    media_service/ui/tarsken_media_service_settings_editor.cpp)
list(APPEND uploads_libs ov_network ov_upload_ui)
