<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="72" />
        <source>Application language changed</source>
        <translation>Sprache der Anwendung geändert</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="73" />
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>Die Sprache der Anwendung wurde geändert.
Die Anwendung muss neu gestartet werden, um die neue Sprache zu verwenden.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="75" />
        <source>Continue working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="75" />
        <source>Quit now</source>
        <translation>Jetzt beenden</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/message_handler.cpp" line="68" />
        <source>Fatal error</source>
        <translation>Schwerwiegender Fehler</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/message_handler.cpp" line="69" />
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 ist auf einen schwerwiegenden Fehler gestoßen und muss beendet werden:
%2</translation>
    </message>
</context>
<context>
    <name>ov::application_log</name>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="56" />
        <source>Application Log</source>
        <translation>Anwendungsprotokoll</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="69" />
        <source>Send to OV</source>
        <translation>An OV senden</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="72" />
        <source>Save to disk</source>
        <translation>Auf Festplatte speichern</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="74" />
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="300" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="309" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="323" />
        <source>Failed to save application logs</source>
        <translation>Anwendungsprotokoll konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="301" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="324" />
        <source>Can't save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Das Anwendungsprotokoll kann nicht gespeichert werden unter
%1

Möglicherweise fehlt die Schreibberechtigung oder der Datenträger ist voll.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="310" />
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Das Anwendungsprotokoll konnte nicht vollständig geschrieben werden nach
%1

Nur %2/%3 Bytes wurden geschrieben. Der Datenträger ist möglicherweise voll.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="332" />
        <source>Application logs saved</source>
        <translation>Anwendungsprotokoll gespeichert</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="333" />
        <source>The application logs were saved to
%1</source>
        <translation>Das Anwendungsprotokoll wurde gespeichert unter
%1</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="340" />
        <source>Clear application logs</source>
        <translation>Anwendungsprotokoll leeren</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="341" />
        <source>Do you really want to clear the application logs?</source>
        <translation>Möchten Sie das Anwendungsprotokoll wirklich leeren?</translation>
    </message>
</context>
</TS>