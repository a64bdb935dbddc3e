<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>MainWindow</name>
    <message>
        <source>Monitoring filesystem and controlling hardware</source>
        <translation>Dateisystem wird überwacht und Hardware gesteuert</translation>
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
</TS>