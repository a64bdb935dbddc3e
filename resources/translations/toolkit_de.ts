<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="71" />
        <source>Application language changed</source>
        <translation>Sprache der Anwendung geändert</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="72" />
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>Die Sprache der Anwendung wurde geändert.
Die Anwendung muss neu gestartet werden, um die neue Sprache zu verwenden.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="74" />
        <source>Continue working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="74" />
        <source>Quit now</source>
        <translation>Jetzt beenden</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/message_handler.cpp" line="67" />
        <source>Fatal error</source>
        <translation>Schwerwiegender Fehler</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/message_handler.cpp" line="68" />
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 ist auf einen schwerwiegenden Fehler gestoßen und muss beendet werden:
%2</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/image/show_out_of_memory.cpp" line="18" />
        <source>Out Of Memory while creating an image.</source>
        <translation>Nicht genügend Arbeitsspeicher beim Erstellen eines Bildes.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/image/show_out_of_memory.cpp" line="23" />
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Es scheint nicht genügend nutzbarer Arbeitsspeicher vorhanden zu sein.
Sie können mit kleineren Bildern arbeiten oder eine 64-Bit-Version dieses Programms verwenden, um dieses Problem zu vermeiden. %1 %2</translation>
    </message>
</context>
<context>
    <name>led_indicator</name>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/led_indicator.cpp" line="80" />
        <source>Not Connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/led_indicator.cpp" line="84" />
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/led_indicator.cpp" line="88" />
        <source>Working</source>
        <translation>In Arbeit</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/led_indicator.cpp" line="92" />
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
</context>
<context>
    <name>ov::application_log</name>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="57" />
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
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="75" />
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="299" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="308" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="322" />
        <source>Failed to save application logs</source>
        <translation>Anwendungsprotokoll konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="300" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="323" />
        <source>Can't save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Das Anwendungsprotokoll kann nicht gespeichert werden unter
%1

Möglicherweise fehlt die Schreibberechtigung oder der Datenträger ist voll.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="309" />
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Das Anwendungsprotokoll konnte nicht vollständig geschrieben werden nach
%1

Nur %2/%3 Bytes wurden geschrieben. Der Datenträger ist möglicherweise voll.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="331" />
        <source>Application logs saved</source>
        <translation>Anwendungsprotokoll gespeichert</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="332" />
        <source>The application logs were saved to
%1</source>
        <translation>Das Anwendungsprotokoll wurde gespeichert unter
%1</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="339" />
        <source>Clear application logs</source>
        <translation>Anwendungsprotokoll leeren</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="340" />
        <source>Do you really want to clear the application logs?</source>
        <translation>Möchten Sie das Anwendungsprotokoll wirklich leeren?</translation>
    </message>
</context>
<context>
    <name>ov::dialog_3rd_part_lib_info</name>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="14" />
        <source>About 3rd party libraries</source>
        <translation>Über Bibliotheken von Drittanbietern</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="21" />
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 verwendet die folgenden Open-Source- und/oder Drittanbieter-Bibliotheken:</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="77" />
        <source>This software dynamically links to Qt which is licensed under the LGPL license.
The source code of Qt can be found at https://www.qt.io/download-open-source</source>
        <translation>Diese Software ist dynamisch mit Qt gelinkt, das unter der LGPL-Lizenz steht.
Der Quellcode von Qt ist unter https://www.qt.io/download-open-source erhältlich</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="84" />
        <source>ExifTool by Phil Harvey
https://exiftool.org</source>
        <translation>ExifTool von Phil Harvey
https://exiftool.org</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="91" />
        <source>This software uses the FreeImage open source image library.
See https://freeimage.sourceforge.io for details.
FreeImage is used under the FIPL, version 1.0.</source>
        <translation>Diese Software verwendet die Open-Source-Bildbibliothek FreeImage.
Einzelheiten unter https://freeimage.sourceforge.io.
FreeImage wird unter der FIPL, Version 1.0, verwendet.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="100" />
        <source>This software uses the Little CMS open source color management library.
See https://www.littlecms.com for details.</source>
        <translation>Diese Software verwendet die Open-Source-Farbmanagement-Bibliothek Little CMS.
Einzelheiten unter https://www.littlecms.com.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="108" />
        <source>This software dynamically links to libgphoto2 which is licensed under the LGPL license.
See http://www.gphoto.org for details and its source code.</source>
        <translation>Diese Software ist dynamisch mit libgphoto2 gelinkt, das unter der LGPL-Lizenz steht.
Einzelheiten und Quellcode unter http://www.gphoto.org.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="116" />
        <source>This software runs nona of the Hugin panorama photo stitcher, which is licensed under the GPL license, as a separate program.
See https://hugin.sourceforge.io for details and its source code.</source>
        <translation>Diese Software führt nona aus dem Panorama-Programm Hugin, das unter der GPL-Lizenz steht, als eigenständiges Programm aus.
Einzelheiten und Quellcode unter https://hugin.sourceforge.io.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="125" />
        <source>This software uses SQLite, which is in the public domain.
See https://www.sqlite.org for details.</source>
        <translation>Diese Software verwendet SQLite, das gemeinfrei ist.
Einzelheiten unter https://www.sqlite.org.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_3rd_part_lib_info.cpp" line="133" />
        <source>This software dynamically links to libmodbus which is licensed under the LGPL license.
See https://libmodbus.org for details and its source code.</source>
        <translation>Diese Software ist dynamisch mit libmodbus gelinkt, das unter der LGPL-Lizenz steht.
Einzelheiten und Quellcode unter https://libmodbus.org.</translation>
    </message>
</context>
<context>
    <name>ov::dialog_about</name>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_about.cpp" line="38" />
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_about.cpp" line="68" />
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_about.cpp" line="84" />
        <source>Webseite:</source>
        <translation>Webseite:</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/dialog_about.cpp" line="96" />
        <source>Click here for 3rd party library information</source>
        <translation>Hier klicken für Informationen zu Bibliotheken von Drittanbietern</translation>
    </message>
</context>
<context>
    <name>ov::upload_package</name>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_package.cpp" line="73" />
        <source>Waiting</source>
        <translation>Wartend</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_package.cpp" line="75" />
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_package.cpp" line="77" />
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_package.cpp" line="79" />
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_package.cpp" line="81" />
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>ov::upload_provider</name>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="55" />
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="57" />
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="59" />
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="61" />
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="63" />
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="110" />
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="140" />
        <source>Identifier</source>
        <translation>Kennung</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="145" />
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/upload_provider.cpp" line="147" />
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
</context>
<context>
    <name>upload_provider_ui</name>
    <message>
        <location filename="../../ov_toolkit/ov/upload/ui/upload_provider_ui.cpp" line="69" />
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/ui/upload_provider_ui.cpp" line="122" />
        <location filename="../../ov_toolkit/ov/upload/ui/upload_provider_ui.cpp" line="136" />
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/upload/ui/upload_provider_ui.cpp" line="134" />
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
</context>
</TS>