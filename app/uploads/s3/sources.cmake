# The application's Amazon S3 provider: one package per packet type, with its editor. Only the
# workspace's folder numbers (path_type) are taken from the pipeline, as a header.
list(APPEND uploads_sources
    s3/amazon_s3_upload_provider_settings_ts.cpp
    s3/amazon_s3_upload_provider_settings_editor_ts.cpp
    s3/amazon_s3_upload_provider_ts.cpp)
list(APPEND uploads_libs ov_upload_s3_provider)
