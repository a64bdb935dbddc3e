<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Monitoring filesystem and controlling hardware</source>
        <translation>Dateisystem wird überwacht und Hardware gesteuert</translation>
    </message>
</context>
<context>
    <name>amazon_s3_upload_provider_settings_editor_ts</name>
    <message>
        <source>Upload %1 with prefix</source>
        <translation>%1 hochladen mit Präfix</translation>
    </message>
</context>
<context>
    <name>amazon_s3_upload_provider_ts</name>
    <message>
        <source>Originals</source>
        <translation>Originale</translation>
    </message>
    <message>
        <source>Extracted Originals</source>
        <translation>Freigestellte Originale</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Extracted Photos</source>
        <translation>Freigestellte Fotos</translation>
    </message>
    <message>
        <source>Extracted Details</source>
        <translation>Freigestellte Details</translation>
    </message>
    <message>
        <source>360 Korvelle</source>
        <translation>360 Korvelle</translation>
    </message>
    <message>
        <source>360 Interior</source>
        <translation>360 Innenraum</translation>
    </message>
    <message>
        <source>360 Interior Tiles</source>
        <translation>360 Innenraum-Kacheln</translation>
    </message>
</context>
<context>
    <name>application_config</name>
    <message>
        <source>Failed to load application configuration</source>
        <translation>Anwendungskonfiguration konnte nicht geladen werden</translation>
    </message>
    <message>
        <source>Application configuration "%1" could not be loaded. Exiting now.</source>
        <translation>Die Anwendungskonfiguration "%1" konnte nicht geladen werden. Das Programm wird beendet.</translation>
    </message>
    <message>
        <source>Application configuration "%1" could not be loaded: "%2". Exiting now.</source>
        <translation>Die Anwendungskonfiguration "%1" konnte nicht geladen werden: "%2". Das Programm wird beendet.</translation>
    </message>
</context>
<context>
    <name>dmx_channel_editor</name>
    <message>
        <source>DMX Channel</source>
        <translation>DMX-Kanal</translation>
    </message>
</context>
<context>
    <name>file_copier</name>
    <message>
        <source>The %1 cannot be used as a folder name: it contains a control character.</source>
        <translation>Der Name (%1) kann nicht als Ordnername verwendet werden: er enthält ein Steuerzeichen.</translation>
    </message>
    <message>
        <source>The %1 "%2" cannot be used as a folder name: it contains "%3".</source>
        <translation>Der Name "%2" (%1) kann nicht als Ordnername verwendet werden: er enthält "%3".</translation>
    </message>
    <message>
        <source>The %1 "%2" cannot be used as a folder name: it begins with ".".</source>
        <translation>Der Name "%2" (%1) kann nicht als Ordnername verwendet werden: er beginnt mit ".".</translation>
    </message>
    <message>
        <source>project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>label</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Possible filename overflow detected</source>
        <translation>Möglicher Überlauf der Dateinamen erkannt</translation>
    </message>
    <message>
        <source>A filename containing "0000" and a filename contining "9999" were detected.
This could be an indication that some files might not be in the correct order.
The detected filenames are:
%1
%2</source>
        <translation>Ein Dateiname mit "0000" und ein Dateiname mit "9999" wurden gefunden.
Das kann ein Hinweis darauf sein, dass einige Dateien nicht in der richtigen Reihenfolge sind.
Die gefundenen Dateinamen sind:
%1
%2</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Originals</source>
        <translation>Originale</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Extracted from Background</source>
        <translation>Vom Hintergrund freigestellt</translation>
    </message>
    <message>
        <source>Extracted Details</source>
        <translation>Freigestellte Details</translation>
    </message>
    <message>
        <source>Interior Originals</source>
        <translation>Innenraum-Originale</translation>
    </message>
    <message>
        <source>Moving some files failed</source>
        <translation>Einige Dateien konnten nicht verschoben werden</translation>
    </message>
    <message>
        <source>Some files (%1) could not be moved.

Please make sure they are not currently in use by another application.</source>
        <translation>Einige Dateien (%1) konnten nicht verschoben werden.

Bitte stellen Sie sicher, dass sie nicht gerade von einer anderen Anwendung verwendet werden.</translation>
    </message>
    <message>
        <source>Moving %1 data failed</source>
        <translation>Verschieben der %1-Daten fehlgeschlagen</translation>
    </message>
    <message>
        <source>The %1 data could not be moved from
%2
to
%3

Check if the folder is currently opened in a file manager window or is in use by another application.</source>
        <translation>Die %1-Daten konnten nicht von
%2
nach
%3
verschoben werden.

Prüfen Sie, ob der Ordner gerade in einem Dateimanager geöffnet ist oder von einer anderen Anwendung verwendet wird.</translation>
    </message>
</context>
<context>
    <name>ipc_wrapper</name>
    <message>
        <source>%1 not found</source>
        <translation>%1 nicht gefunden</translation>
    </message>
    <message>
        <source>The %1 executable could not be found.
Please check the path in the settings dialog.

Current path: </source>
        <translation>Das Programm %1 wurde nicht gefunden.
Bitte prüfen Sie den Pfad im Einstellungsdialog.

Aktueller Pfad: </translation>
    </message>
</context>
<context>
    <name>light_scene_editor_dmx</name>
    <message>
        <source>Lighting</source>
        <translation>Beleuchtung</translation>
    </message>
    <message>
        <source>Backlit</source>
        <translation>Gegenlicht</translation>
    </message>
    <message>
        <source>Standby</source>
        <translation>Standby</translation>
    </message>
    <message>
        <source>Lighting Detail</source>
        <translation>Beleuchtung Detail</translation>
    </message>
    <message>
        <source>Backlit Detail</source>
        <translation>Gegenlicht Detail</translation>
    </message>
    <message>
        <source>Secondary
Lighting Detail</source>
        <translation>Sekundär
Beleuchtung Detail</translation>
    </message>
    <message>
        <source>Secondary
Backlit Detail</source>
        <translation>Sekundär
Gegenlicht Detail</translation>
    </message>
    <message>
        <source>Picture %1</source>
        <translation>Bild %1</translation>
    </message>
    <message>
        <source>DMX Channel</source>
        <translation>DMX-Kanal</translation>
    </message>
    <message>
        <source>Channel %1 is already in the list.</source>
        <translation>Kanal %1 ist bereits in der Liste.</translation>
    </message>
</context>
<context>
    <name>light_scene_editor_vorbelin</name>
    <message>
        <source>Enable laser in Standby scene</source>
        <translation>Laser in der Standby-Szene einschalten</translation>
    </message>
</context>
<context>
    <name>light_scene_ryx_editor</name>
    <message>
        <source>Picture %1</source>
        <translation>Bild %1</translation>
    </message>
    <message>
        <source>Modelling Light</source>
        <translation>Einstelllicht</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Spot</translation>
    </message>
</context>
<context>
    <name>preset_content_selector</name>
    <message>
        <source>Include in preset</source>
        <translation>In Voreinstellung aufnehmen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>EXIF</source>
        <translation>EXIF</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Aufräumen</translation>
    </message>
    <message>
        <source>Workspace directory</source>
        <translation>Arbeitsverzeichnis</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Drehteller</translation>
    </message>
    <message>
        <source>Return to position</source>
        <translation>Zur Position zurückkehren</translation>
    </message>
    <message>
        <source>Continuous mode</source>
        <translation>Kontinuierlicher Modus</translation>
    </message>
    <message>
        <source>Photos per rotation</source>
        <translation>Fotos pro Umdrehung</translation>
    </message>
    <message>
        <source>Camrea trigger times</source>
        <translation>Kamera-Auslösezeiten</translation>
    </message>
    <message>
        <source>Manual movement parameters</source>
        <translation>Parameter für manuelle Bewegung</translation>
    </message>
    <message>
        <source>Movement speed</source>
        <translation>Bewegungsgeschwindigkeit</translation>
    </message>
    <message>
        <source>Movement direction</source>
        <translation>Bewegungsrichtung</translation>
    </message>
    <message>
        <source>Software Integration</source>
        <translation>Software-Integration</translation>
    </message>
    <message>
        <source>Paths to OV Software</source>
        <translation>Pfade zur OV-Software</translation>
    </message>
    <message>
        <source>Auto 360 Korvelle</source>
        <translation>Auto 360 Korvelle</translation>
    </message>
    <message>
        <source>DM/FK Brush files</source>
        <translation>DM/FK-Pinseldateien</translation>
    </message>
    <message>
        <source>Post-processing settings</source>
        <translation>Nachbearbeitungseinstellungen</translation>
    </message>
    <message>
        <source>Vasquill post-processing</source>
        <translation>Vasquill-Nachbearbeitung</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Selection and connection</source>
        <translation>Auswahl und Verbindung</translation>
    </message>
    <message>
        <source>Settings for Ricoh Theta</source>
        <translation>Einstellungen für Ricoh Theta</translation>
    </message>
    <message>
        <source>Settings for 360° camera</source>
        <translation>Einstellungen für 360°-Kamera</translation>
    </message>
    <message>
        <source>Settings for details camera</source>
        <translation>Einstellungen für Detailkamera</translation>
    </message>
    <message>
        <source>Settings for 2nd details camera</source>
        <translation>Einstellungen für 2. Detailkamera</translation>
    </message>
    <message>
        <source>Live-view overlays</source>
        <translation>Live-View-Overlays</translation>
    </message>
    <message>
        <source>Tarsken Media Service API</source>
        <translation>Tarsken Media Service API</translation>
    </message>
    <message>
        <source>Tarsken API Environment</source>
        <translation>Tarsken-API-Umgebung</translation>
    </message>
    <message>
        <source>Dealer country</source>
        <translation>Händlerland</translation>
    </message>
    <message>
        <source>Vorbelin</source>
        <translation>Vorbelin</translation>
    </message>
    <message>
        <source>Connection details</source>
        <translation>Verbindungsdaten</translation>
    </message>
    <message>
        <source>Brandmoor</source>
        <translation>Brandmoor</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Beleuchtung</translation>
    </message>
    <message>
        <source>Light scenes</source>
        <translation>Lichtszenen</translation>
    </message>
    <message>
        <source>Interior panorama settings</source>
        <translation>Einstellungen für Innenraumpanoramen</translation>
    </message>
    <message>
        <source>Process manually taken panoramas</source>
        <translation>Manuell aufgenommene Panoramen verarbeiten</translation>
    </message>
    <message>
        <source>Initial view angle</source>
        <translation>Anfänglicher Blickwinkel</translation>
    </message>
    <message>
        <source>Car version</source>
        <translation>Fahrzeugversion</translation>
    </message>
    <message>
        <source>VIN Validation</source>
        <translation>FIN-Prüfung</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Amazon S3</source>
        <translation>Amazon S3</translation>
    </message>
    <message>
        <source>Access data, including the secret key</source>
        <translation>Zugangsdaten einschließlich des geheimen Schlüssels</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Check All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Check None</source>
        <translation>Keine auswählen</translation>
    </message>
</context>
<context>
    <name>project_database</name>
    <message>
        <source>Error opening application database</source>
        <translation>Fehler beim Öffnen der Anwendungsdatenbank</translation>
    </message>
    <message>
        <source>Could not open the application database file
%1

%2: %3 (%4)</source>
        <translation>Die Datenbankdatei der Anwendung konnte nicht geöffnet werden
%1

%2: %3 (%4)</translation>
    </message>
</context>
<context>
    <name>ricoh_theta_connector</name>
    <message>
        <source>Error communication with Ricoh Theta %1 Camera.</source>
        <translation>Fehler bei der Kommunikation mit der Ricoh Theta %1 Kamera.</translation>
    </message>
    <message>
        <source>Error communicating with Ricoh Theta %1 Camera.

Please check that the camera is on and the WiFi LED is not blinking and try again.</source>
        <translation>Fehler bei der Kommunikation mit der Ricoh Theta %1 Kamera.

Bitte prüfen Sie, dass die Kamera eingeschaltet ist und die WLAN-LED nicht blinkt, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Unsupported Ricoh Theta Model</source>
        <translation>Nicht unterstütztes Ricoh Theta Modell</translation>
    </message>
    <message>
        <source>You're using a Ricoh Theta %1 which does not work with Tessaline.</source>
        <translation>Sie verwenden eine Ricoh Theta %1, die nicht mit Tessaline funktioniert.</translation>
    </message>
    <message>
        <source>Untested Ricoh Theta Model</source>
        <translation>Nicht getestetes Ricoh Theta Modell</translation>
    </message>
    <message>
        <source>You're using a Ricoh Theta %1 for which compatibility with Tessaline was not tested.
It might not work (correctly).</source>
        <translation>Sie verwenden eine Ricoh Theta %1, deren Kompatibilität mit Tessaline nicht getestet wurde.
Sie funktioniert möglicherweise nicht (richtig).</translation>
    </message>
    <message>
        <source>Failed to load image from camera</source>
        <translation>Bild konnte nicht von der Kamera geladen werden</translation>
    </message>
    <message>
        <source>Failed to load image from camera.

Please try again.</source>
        <translation>Bild konnte nicht von der Kamera geladen werden.

Bitte versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>tarsken_media_service_package</name>
    <message>
        <source>Package contains duplicate filenames.</source>
        <translation>Das Paket enthält doppelte Dateinamen.</translation>
    </message>
    <message>
        <source>Package contains file extension not supported by the Media Service API.</source>
        <translation>Das Paket enthält eine Dateiendung, die die Media-Service-API nicht unterstützt.</translation>
    </message>
    <message>
        <source>Unknown error code: %1.</source>
        <translation>Unbekannter Fehlercode: %1.</translation>
    </message>
    <message>
        <source>Media Service API username/password invalid.</source>
        <translation>Benutzername/Passwort der Media-Service-API ungültig.</translation>
    </message>
    <message>
        <source>Media Service API call unexpectedly failed with code %1.</source>
        <translation>Aufruf der Media-Service-API unerwartet mit Code %1 fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Number of presigned URLs does not match number of files.</source>
        <translation>Die Anzahl der vorsignierten URLs stimmt nicht mit der Anzahl der Dateien überein.</translation>
    </message>
    <message>
        <source>%1 files failed to upload.</source>
        <translation>%1 Dateien konnten nicht hochgeladen werden.</translation>
    </message>
</context>
<context>
    <name>tarsken_media_service_settings_editor</name>
    <message>
        <source>Environment</source>
        <translation>Umgebung</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Production</source>
        <translation>Produktion</translation>
    </message>
    <message>
        <source>Dealer Country</source>
        <translation>Händlerland</translation>
    </message>
</context>
<context>
    <name>turntable_carousel</name>
    <message>
        <source>The turntable is not connected, so its position could not be set to 0 degrees.</source>
        <translation>Der Drehteller ist nicht verbunden, daher konnte seine Position nicht auf 0 Grad gesetzt werden.</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Drehteller</translation>
    </message>
    <message>
        <source>The turntable did not report its new 0 degree position in time.</source>
        <translation>Der Drehteller hat seine neue 0-Grad-Position nicht rechtzeitig gemeldet.</translation>
    </message>
    <message>
        <source>The connection to the turntable was lost before it reported its new 0 degree position.</source>
        <translation>Die Verbindung zum Drehteller ging verloren, bevor er seine neue 0-Grad-Position gemeldet hat.</translation>
    </message>
    <message>
        <source>The turntable can take at most %1 photos per turn in continuous mode, not %2.</source>
        <translation>Der Drehteller kann im Dauerbetrieb höchstens %1 Fotos pro Umdrehung aufnehmen, nicht %2.</translation>
    </message>
</context>
<context>
    <name>turntable_settings_editor_base</name>
    <message>
        <source>Return turntable to position after last photo:</source>
        <translation>Drehteller nach dem letzten Foto zurückfahren auf:</translation>
    </message>
    <message>
        <source>deg</source>
        <translation>Grad</translation>
    </message>
    <message>
        <source>Don't stop turntable when taking photos</source>
        <translation>Drehteller beim Fotografieren nicht anhalten</translation>
    </message>
    <message>
        <source>Shots per 360° rotation</source>
        <translation>Aufnahmen pro 360°-Umdrehung</translation>
    </message>
    <message>
        <source>ms pause before shot</source>
        <translation>ms Pause vor der Aufnahme</translation>
    </message>
    <message>
        <source>ms focus duration</source>
        <translation>ms Fokusdauer</translation>
    </message>
    <message>
        <source>ms trigger duration</source>
        <translation>ms Auslösedauer</translation>
    </message>
    <message>
        <source>ms pause after shot</source>
        <translation>ms Pause nach der Aufnahme</translation>
    </message>
    <message>
        <source>Invert turntable direction</source>
        <translation>Drehrichtung umkehren</translation>
    </message>
    <message>
        <source>Manual Turntable Movement</source>
        <translation>Manuelle Drehtellerbewegung</translation>
    </message>
    <message>
        <source>Buttons 1-4</source>
        <translation>Tasten 1-4</translation>
    </message>
</context>
<context>
    <name>turntable_settings_editor_carousel</name>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>% Automatic movement speed</source>
        <translation>% Geschwindigkeit bei automatischer Bewegung</translation>
    </message>
    <message>
        <source>% Manual movement speed</source>
        <translation>% Geschwindigkeit bei manueller Bewegung</translation>
    </message>
</context>
<context>
    <name>turntable_settings_editor_vorbelin</name>
    <message>
        <source>Turntable movement speed</source>
        <translation>Drehgeschwindigkeit des Drehtellers</translation>
    </message>
    <message>
        <source>Connect automatically</source>
        <translation>Automatisch verbinden</translation>
    </message>
    <message>
        <source>Connect to specific address</source>
        <translation>Mit bestimmter Adresse verbinden</translation>
    </message>
    <message>
        <source>Connect via USB</source>
        <translation>Über USB verbinden</translation>
    </message>
    <message>
        <source>Connect via USB (long distance mode)</source>
        <translation>Über USB verbinden (Langstreckenmodus)</translation>
    </message>
</context>
<context>
    <name>turntable_vorbelin</name>
    <message>
        <source>Device not supported</source>
        <translation>Gerät wird nicht unterstützt</translation>
    </message>
    <message>
        <source>Your turntable firmware version (%1.%2.%3) is not compatible with Tessaline.
Please contact your turntable vendor for upgrade options.</source>
        <translation>Die Firmware-Version Ihres Drehtellers (%1.%2.%3) ist nicht mit Tessaline kompatibel.
Bitte wenden Sie sich wegen eines Updates an den Händler Ihres Drehtellers.</translation>
    </message>
</context>
</TS>