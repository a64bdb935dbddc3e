<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Application language changed</source>
        <translation>Sprache der Anwendung geändert</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>Die Sprache der Anwendung wurde geändert.
Die Anwendung muss neu gestartet werden, um die neue Sprache zu verwenden.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Jetzt beenden</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Schwerwiegender Fehler</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 ist auf einen schwerwiegenden Fehler gestoßen und muss beendet werden:
%2</translation>
    </message>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Nicht genügend Arbeitsspeicher beim Erstellen eines Bildes.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Es scheint nicht genügend nutzbarer Arbeitsspeicher vorhanden zu sein.
Sie können mit kleineren Bildern arbeiten oder eine 64-Bit-Version dieses Programms verwenden, um dieses Problem zu vermeiden. %1 %2</translation>
    </message>
</context>
<context>
    <name>led_indicator</name>
    <message>
        <source>Not Connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>In Arbeit</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a status line: the device, then its state</comment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>ov::amazon_s3_upload_package</name>
    <message>
        <source>Cannot upload to Amazon S3: %1</source>
        <translation>Hochladen zu Amazon S3 nicht möglich: %1</translation>
    </message>
    <message>
        <source>the access key, the secret key or the region is missing.</source>
        <translation>Zugriffsschlüssel, geheimer Schlüssel oder Region fehlen.</translation>
    </message>
    <message>
        <source>Failed to send SNS notification: SNSClient instance missing.</source>
        <translation>SNS-Benachrichtigung konnte nicht gesendet werden: SNS-Client fehlt.</translation>
    </message>
    <message>
        <source>Failed to send SNS notification: SNS ARN is empty.</source>
        <translation>SNS-Benachrichtigung konnte nicht gesendet werden: SNS-ARN ist leer.</translation>
    </message>
    <message>
        <source>Failed to send SNS notification: '%1'</source>
        <translation>SNS-Benachrichtigung konnte nicht gesendet werden: „%1“</translation>
    </message>
    <message numerus="yes">
        <source>%n files failed to upload.</source>
        <translation><numerusform>%n Datei konnte nicht hochgeladen werden.</numerusform><numerusform>%n Dateien konnten nicht hochgeladen werden.</numerusform></translation>
    </message>
    <message>
        <source>The file %1 is no longer there.</source>
        <translation>Die Datei %1 ist nicht mehr da.</translation>
    </message>
</context>
<context>
    <name>ov::amazon_s3_upload_provider</name>
    <message>
        <source>No access key, secret key and region are set.</source>
        <translation>Zugriffsschlüssel, geheimer Schlüssel und Region sind nicht eingestellt.</translation>
    </message>
</context>
<context>
    <name>ov::amazon_s3_upload_provider_settings_editor</name>
    <message>
        <source>Send SNS message after complete package</source>
        <translation>SNS-Nachricht nach vollständigem Paket senden</translation>
    </message>
    <message>
        <source>Access Key</source>
        <translation>Zugriffsschlüssel</translation>
    </message>
    <message>
        <source>Secret Key</source>
        <translation>Geheimer Schlüssel</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Delimiter</source>
        <translation>Trennzeichen</translation>
    </message>
    <message>
        <source>Unterminated % in line %1 at column %2.</source>
        <translation>Nicht abgeschlossenes % in Zeile %1, Spalte %2.</translation>
    </message>
    <message>
        <source>Invalid placeholder '%1' in line %2 at column %3.</source>
        <translation>Ungültiger Platzhalter „%1“ in Zeile %2, Spalte %3.</translation>
    </message>
    <message>
        <source>Edit SNS message template</source>
        <translation>SNS-Nachrichtenvorlage bearbeiten</translation>
    </message>
    <message>
        <source>Valid SNS message template placeholders:
%1</source>
        <translation>Gültige Platzhalter der SNS-Nachrichtenvorlage:
%1</translation>
    </message>
    <message>
        <source>Invalid message template</source>
        <translation>Ungültige Nachrichtenvorlage</translation>
    </message>
    <message numerus="yes">
        <source>The SNS message template is invalid. It contains the following %n errors:
%2
Please fix them or discard your changes.</source>
        <translation><numerusform>Die SNS-Nachrichtenvorlage ist ungültig. Sie enthält den folgenden %n Fehler:
%2
Bitte beheben Sie ihn oder verwerfen Sie Ihre Änderungen.</numerusform><numerusform>Die SNS-Nachrichtenvorlage ist ungültig. Sie enthält die folgenden %n Fehler:
%2
Bitte beheben Sie sie oder verwerfen Sie Ihre Änderungen.</numerusform></translation>
    </message>
</context>
<context>
    <name>ov::application_log</name>
    <message>
        <source>Application Log</source>
        <translation>Anwendungsprotokoll</translation>
    </message>
    <message>
        <source>Send to OV</source>
        <translation>An OV senden</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Auf Festplatte speichern</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>Anwendungsprotokoll konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Can't save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Das Anwendungsprotokoll kann nicht gespeichert werden unter
%1

Möglicherweise fehlt die Schreibberechtigung oder der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Das Anwendungsprotokoll konnte nicht vollständig geschrieben werden nach
%1

Nur %2/%3 Bytes wurden geschrieben. Der Datenträger ist möglicherweise voll.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Anwendungsprotokoll gespeichert</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>Das Anwendungsprotokoll wurde gespeichert unter
%1</translation>
    </message>
    <message>
        <source>Clear application logs</source>
        <translation>Anwendungsprotokoll leeren</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>Möchten Sie das Anwendungsprotokoll wirklich leeren?</translation>
    </message>
</context>
<context>
    <name>ov::aws_client_configuration</name>
    <message>
        <source>No region is set.</source>
        <translation>Es ist keine Region eingestellt.</translation>
    </message>
    <message>
        <source>The region "%1" is not valid.</source>
        <translation>Die Region „%1“ ist ungültig.</translation>
    </message>
    <message>
        <source>The endpoint "%1" is not a valid URL.</source>
        <translation>Der Endpunkt „%1“ ist keine gültige URL.</translation>
    </message>
    <message>
        <source>The endpoint "%1" is refused: only https, or plain http to this computer itself, may be used.</source>
        <translation>Der Endpunkt „%1“ wird abgelehnt: Nur https oder einfaches http zu diesem Computer selbst ist erlaubt.</translation>
    </message>
</context>
<context>
    <name>ov::aws_http_call</name>
    <message>
        <source>The client was closed.</source>
        <translation>Der Client wurde geschlossen.</translation>
    </message>
    <message>
        <source>Failed to open %1 for reading: %2</source>
        <translation>%1 konnte nicht zum Lesen geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The endpoint %1 (region %2) redirected the request to %3, which is not followed: the request and its keys go to the set endpoint only.</source>
        <translation>Der Endpunkt %1 (Region %2) hat die Anfrage nach %3 umgeleitet; dem wird nicht gefolgt: Die Anfrage und ihre Schlüssel gehen nur an den eingestellten Endpunkt.</translation>
    </message>
    <message>
        <source>The endpoint %1 (region %2) redirected the request more than %3 times.</source>
        <translation>Der Endpunkt %1 (Region %2) hat die Anfrage mehr als %3-mal umgeleitet.</translation>
    </message>
    <message>
        <source>The endpoint %1 (region %2) answered with a redirect (HTTP %3).</source>
        <translation>Der Endpunkt %1 (Region %2) hat mit einer Umleitung geantwortet (HTTP %3).</translation>
    </message>
    <message>
        <source>S3 answers with a redirect when the bucket is in another region than the one set: check the region in the upload settings.</source>
        <translation>S3 antwortet mit einer Umleitung, wenn der Bucket in einer anderen als der eingestellten Region liegt: Prüfen Sie die Region in den Upload-Einstellungen.</translation>
    </message>
    <message>
        <source>S3 names the bucket's region: %1.</source>
        <translation>S3 nennt als Region des Buckets: %1.</translation>
    </message>
    <message>
        <source>No data moved for %1 s: %2</source>
        <translation>%1 s lang wurden keine Daten übertragen: %2</translation>
    </message>
    <message>
        <source>The answer of %1 was larger than %2 bytes and was not read.</source>
        <translation>Die Antwort von %1 war größer als %2 Bytes und wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>The answer of %1 did not end within %2 s and was given up.</source>
        <translation>Die Antwort von %1 endete nicht innerhalb von %2 s und wurde aufgegeben.</translation>
    </message>
    <message>
        <source>The answer of %1 sent no data for %2 s after its head and was given up.</source>
        <translation>Die Antwort von %1 brachte nach ihren Kopfzeilen %2 s lang keine Daten und wurde aufgegeben.</translation>
    </message>
</context>
<context>
    <name>ov::aws_service_client</name>
    <message>
        <source>The AWS client is not initialised.</source>
        <translation>Der AWS-Client ist nicht initialisiert.</translation>
    </message>
    <message>
        <source>The access key or the secret key is missing.</source>
        <translation>Der Zugriffsschlüssel oder der geheime Schlüssel fehlt.</translation>
    </message>
</context>
<context>
    <name>ov::aws_sigv4_signer</name>
    <message>
        <source>SHA-256 is not available.</source>
        <translation>SHA-256 ist nicht verfügbar.</translation>
    </message>
</context>
<context>
    <name>ov::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>Über Bibliotheken von Drittanbietern</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 verwendet die folgenden Open-Source- und/oder Drittanbieter-Bibliotheken:</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.
The source code of Qt can be found at https://www.qt.io/download-open-source</source>
        <translation>Diese Software ist dynamisch mit Qt gelinkt, das unter der LGPL-Lizenz steht.
Der Quellcode von Qt ist unter https://www.qt.io/download-open-source erhältlich</translation>
    </message>
    <message>
        <source>This software uses the FreeImage open source image library.
See https://freeimage.sourceforge.io for details.
FreeImage is used under the FIPL, version 1.0.</source>
        <translation>Diese Software verwendet die Open-Source-Bildbibliothek FreeImage.
Einzelheiten unter https://freeimage.sourceforge.io.
FreeImage wird unter der FIPL, Version 1.0, verwendet.</translation>
    </message>
    <message>
        <source>ExifTool by Phil Harvey
https://exiftool.org
ExifTool runs as a separate program; it is free software under the same terms as Perl itself (the Artistic License or the GPL).</source>
        <translation>ExifTool von Phil Harvey
https://exiftool.org
ExifTool läuft als eigenes Programm; es ist freie Software unter denselben Bedingungen wie Perl selbst (Artistic License oder GPL).</translation>
    </message>
    <message>
        <source>This software uses the Little CMS open source color management library.
See https://www.littlecms.com for details.
Little CMS is used under the MIT license.</source>
        <translation>Diese Software verwendet die Open-Source-Farbmanagement-Bibliothek Little CMS.
Einzelheiten unter https://www.littlecms.com.
Little CMS wird unter der MIT-Lizenz verwendet.</translation>
    </message>
    <message>
        <source>This software is based in part on the work of the Independent JPEG Group.
libjpeg-turbo is used under the IJG license and the Modified (3-clause) BSD license.
See https://libjpeg-turbo.org for details.</source>
        <translation>Diese Software beruht teilweise auf der Arbeit der Independent JPEG Group.
libjpeg-turbo wird unter der IJG-Lizenz (IJG license) und der modifizierten BSD-Lizenz (3 Klauseln) verwendet.
Einzelheiten unter https://libjpeg-turbo.org.</translation>
    </message>
    <message>
        <source>This software uses LibTIFF, copyright Sam Leffler and Silicon Graphics, Inc., which is licensed under the LibTIFF license (BSD-like).
See https://libtiff.gitlab.io/libtiff for details.</source>
        <translation>Diese Software verwendet LibTIFF, Copyright Sam Leffler und Silicon Graphics, Inc., lizenziert unter der LibTIFF-Lizenz (LibTIFF license, BSD-ähnlich).
Einzelheiten unter https://libtiff.gitlab.io/libtiff.</translation>
    </message>
    <message>
        <source>This software uses libpng, which is licensed under the PNG Reference Library License.
See http://www.libpng.org/pub/png/libpng.html for details.</source>
        <translation>Diese Software verwendet libpng, lizenziert unter der PNG Reference Library License.
Einzelheiten unter http://www.libpng.org/pub/png/libpng.html.</translation>
    </message>
    <message>
        <source>This software dynamically links to libgphoto2 which is licensed under the LGPL license.
See http://www.gphoto.org for details and its source code.</source>
        <translation>Diese Software ist dynamisch mit libgphoto2 gelinkt, das unter der LGPL-Lizenz steht.
Einzelheiten und Quellcode unter http://www.gphoto.org.</translation>
    </message>
    <message>
        <source>This software runs nona of the Hugin panorama photo stitcher, which is licensed under the GPL license, as a separate program.
See https://hugin.sourceforge.io for details and its source code.</source>
        <translation>Diese Software führt nona aus dem Panorama-Programm Hugin, das unter der GPL-Lizenz steht, als eigenständiges Programm aus.
Einzelheiten und Quellcode unter https://hugin.sourceforge.io.</translation>
    </message>
    <message>
        <source>This software uses SQLite, which is in the public domain.
See https://www.sqlite.org for details.</source>
        <translation>Diese Software verwendet SQLite, das gemeinfrei ist.
Einzelheiten unter https://www.sqlite.org.</translation>
    </message>
    <message>
        <source>This software dynamically links to libmodbus which is licensed under the LGPL license.
See https://libmodbus.org for details and its source code.</source>
        <translation>Diese Software ist dynamisch mit libmodbus gelinkt, das unter der LGPL-Lizenz steht.
Einzelheiten und Quellcode unter https://libmodbus.org.</translation>
    </message>
    <message>
        <source>This software uses OpenSSL's libcrypto to hash uploads, and Qt Network uses OpenSSL for encrypted connections (HTTPS); OpenSSL is licensed under the Apache License 2.0.
See https://www.openssl.org for details and its source code.</source>
        <translation>Diese Software verwendet libcrypto von OpenSSL für die Prüfsummen der Uploads, und Qt Network verwendet OpenSSL für verschlüsselte Verbindungen (HTTPS); OpenSSL ist unter der Apache License 2.0 lizenziert.
Einzelheiten und den Quellcode finden Sie unter https://www.openssl.org.</translation>
    </message>
    <message>
        <source>The window's fonts FreeSans and FreeSansBold come from GNU FreeFont, which is licensed under the GPL license with the font exception.
See https://www.gnu.org/software/freefont for details and its source.</source>
        <translation>Die Schriften FreeSans und FreeSansBold des Fensters stammen aus GNU FreeFont, das unter der GPL mit der Font-Ausnahme steht.
Einzelheiten und Quellen unter https://www.gnu.org/software/freefont.</translation>
    </message>
</context>
<context>
    <name>ov::dialog_about</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Webseite:</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Hier klicken für Informationen zu Bibliotheken von Drittanbietern</translation>
    </message>
</context>
<context>
    <name>ov::http_transfer</name>
    <message>
        <source>Protocol "%1" is unknown</source>
        <translation>Das Protokoll „%1“ ist unbekannt</translation>
    </message>
    <message>
        <source>The data to send cannot be read</source>
        <translation>Die zu sendenden Daten können nicht gelesen werden</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Vorgang abgebrochen</translation>
    </message>
    <message>
        <source>Failed to read the data to send: %1</source>
        <translation>Die zu sendenden Daten konnten nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The answer of %1 is no valid HTTP answer</source>
        <translation>Die Antwort von %1 ist keine gültige HTTP-Antwort</translation>
    </message>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Fehler beim Übertragen von %1 – Antwort des Servers: %2</translation>
    </message>
    <message>
        <source>The answer of %1 was larger than %2 bytes and was not read.</source>
        <translation>Die Antwort von %1 war größer als %2 Bytes und wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>The answer of %1 did not end within %2 s and was given up.</source>
        <translation>Die Antwort von %1 endete nicht innerhalb von %2 s und wurde aufgegeben.</translation>
    </message>
    <message>
        <source>The answer of %1 sent no data for %2 s after its head and was given up.</source>
        <translation>Die Antwort von %1 brachte nach ihren Kopfzeilen %2 s lang keine Daten und wurde aufgegeben.</translation>
    </message>
</context>
<context>
    <name>ov::s3_client</name>
    <message>
        <source>The object key "%1" has a "." or ".." part, which cannot be sent.</source>
        <translation>Der Objektschlüssel „%1“ enthält einen Teil „.“ oder „..“, der nicht gesendet werden kann.</translation>
    </message>
    <message>
        <source>The object key is empty.</source>
        <translation>Der Objektschlüssel ist leer.</translation>
    </message>
    <message>
        <source>No bucket is set.</source>
        <translation>Es ist kein Bucket eingestellt.</translation>
    </message>
</context>
<context>
    <name>ov::upload_package</name>
    <message>
        <source>Waiting</source>
        <translation>Wartend</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>ov::upload_provider</name>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>Identifier</source>
        <translation>Kennung</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>The upload queue could not save its state in
%1</source>
        <translation>Die Upload-Warteschlange konnte ihren Zustand nicht speichern in
%1</translation>
    </message>
    <message>
        <source>Not queued, so not uploaded:</source>
        <translation>Nicht in die Warteschlange gestellt, also nicht hochgeladen:</translation>
    </message>
    <message>
        <source>Still queued, but lost if the program ends before they are sent:</source>
        <translation>Weiter in der Warteschlange, aber verloren, wenn das Programm endet, bevor sie gesendet sind:</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a package, then why it failed</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Changed, but after a restart they come back as they were saved before:</source>
        <translation>Geändert, aber nach einem Neustart kommen sie so zurück, wie sie zuvor gespeichert waren:</translation>
    </message>
    <message>
        <source>Taken out of the queue, but they come back after a restart:</source>
        <translation>Aus der Warteschlange genommen, aber nach einem Neustart kommen sie zurück:</translation>
    </message>
</context>
<context>
    <name>ov::upload_provider_ui</name>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
</context>
</TS>
