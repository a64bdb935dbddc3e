<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ov::amazon_s3_upload_package</name>
    <message numerus="yes">
        <source>%n files failed to upload.</source>
        <translation><numerusform>%n file failed to upload.</numerusform><numerusform>%n files failed to upload.</numerusform></translation>
    </message>
</context>
<context>
    <name>ov::amazon_s3_upload_provider_settings_editor</name>
    <message numerus="yes">
        <source>The SNS message template is invalid. It contains the following %n errors:
%2
Please fix them or discard your changes.</source>
        <translation><numerusform>The SNS message template is invalid. It contains the following %n error:
%2
Please fix it or discard your changes.</numerusform><numerusform>The SNS message template is invalid. It contains the following %n errors:
%2
Please fix them or discard your changes.</numerusform></translation>
    </message>
</context>
</TS>
