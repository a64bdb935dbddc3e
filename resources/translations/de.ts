<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Monitoring filesystem and controlling hardware</source>
        <translation>Dateisystem wird überwacht und Hardware gesteuert</translation>
    </message>
    <message>
        <source>Single Shot</source>
        <translation>Einzelaufnahme</translation>
    </message>
    <message>
        <source>Double Shot (Front &amp; Back)</source>
        <translation>Doppelaufnahme (Vorder- und Rückseite)</translation>
    </message>
    <message>
        <source>360° Shot</source>
        <translation>360°-Aufnahme</translation>
    </message>
    <message>
        <source>Manual
Mode</source>
        <translation>Manueller
Modus</translation>
    </message>
    <message>
        <source>Start
Shooting</source>
        <translation>Aufnahme
starten</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Clear folder contents</source>
        <translation>Ordnerinhalt leeren</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Drehteller</translation>
    </message>
    <message>
        <source>Trigger 360° camera</source>
        <translation>360°-Kamera auslösen</translation>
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
        <source>Trigger camera</source>
        <translation>Kamera auslösen</translation>
    </message>
    <message>
        <source>Trigger details camera</source>
        <translation>Detailkamera auslösen</translation>
    </message>
    <message>
        <source>Trigger 2nd camera</source>
        <translation>2. Kamera auslösen</translation>
    </message>
    <message>
        <source>Trigger 2nd details camera</source>
        <translation>2. Detailkamera auslösen</translation>
    </message>
    <message>
        <source>Interior</source>
        <translation>Innenraum</translation>
    </message>
    <message>
        <source>Manual Movement</source>
        <translation>Manuelle Bewegung</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Licht</translation>
    </message>
    <message>
        <source>Can't stop details mode</source>
        <translation>Detailmodus kann nicht beendet werden</translation>
    </message>
    <message>
        <source>Can't stop details mode: %1 is busy.
Please wait for %1 to finish and try again.</source>
        <translation>Der Detailmodus kann nicht beendet werden: %1 ist beschäftigt.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Can't stop details mode: A camera is busy.
Please wait for pending actions to finish before trying again.</source>
        <translation>Der Detailmodus kann nicht beendet werden: Eine Kamera ist beschäftigt.
Bitte warten Sie, bis die laufenden Aktionen beendet sind, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Clean up?</source>
        <translation>Aufräumen?</translation>
    </message>
    <message>
        <source>Do you really want to clean up all images in the following folders:
%1</source>
        <translation>Möchten Sie wirklich alle Bilder in den folgenden Ordnern aufräumen:
%1</translation>
    </message>
    <message>
        <source>Clean up failed</source>
        <translation>Aufräumen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Some files could not be cleaned up from the following folders:
%1
Please check the folders and the workspace's "Cleanup" folder.</source>
        <translation>Einige Dateien in den folgenden Ordnern konnten nicht aufgeräumt werden:
%1
Bitte prüfen Sie die Ordner und den Ordner „Cleanup“ im Arbeitsverzeichnis.</translation>
    </message>
    <message>
        <source>360°</source>
        <translation>der 360°-Kamera</translation>
    </message>
    <message>
        <source>1st</source>
        <translation>der 1. Kamera</translation>
    </message>
    <message>
        <source>1st Details</source>
        <translation>der 1. Detailkamera</translation>
    </message>
    <message>
        <source>2nd</source>
        <translation>der 2. Kamera</translation>
    </message>
    <message>
        <source>2nd Details</source>
        <translation>der 2. Detailkamera</translation>
    </message>
    <message>
        <source>Can't take a photo</source>
        <translation>Kein Foto möglich</translation>
    </message>
    <message>
        <source>Can't take a photo with the %2 camera: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Mit %2 kann kein Foto aufgenommen werden: %1 verarbeitet gerade Bilder.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Quick Load Presets</source>
        <translation>Voreinstellungen (Schnellwahl)</translation>
    </message>
    <message>
        <source>Load Preset
%1</source>
        <translation>Voreinstellung
%1 laden</translation>
    </message>
    <message>
        <source>Can't load preset</source>
        <translation>Voreinstellung kann nicht geladen werden</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded: Preset file isn't readable.</source>
        <translation>Die Voreinstellung „%1“ kann nicht geladen werden: Die Datei ist nicht lesbar.</translation>
    </message>
    <message>
        <source>Invalid preset</source>
        <translation>Ungültige Voreinstellung</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded: This preset can't be used with this version of Tessaline.</source>
        <translation>Die Voreinstellung „%1“ kann nicht geladen werden: Sie ist mit dieser Version von Tessaline nicht verwendbar.</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded: The application is busy.
Please try again.</source>
        <translation>Die Voreinstellung „%1“ kann nicht geladen werden: Die Anwendung ist beschäftigt.
Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Load Preset?</source>
        <translation>Voreinstellung laden?</translation>
    </message>
    <message>
        <source>Do you really want to load the preset '%1'?</source>
        <translation>Möchten Sie die Voreinstellung „%1“ wirklich laden?</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>No web browser could be opened to show the help.
The help is on the web at:
%1</source>
        <translation>Es konnte kein Webbrowser geöffnet werden, um die Hilfe anzuzeigen.
Die Hilfe finden Sie im Web unter:
%1</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Product ID</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>Dealer ID</source>
        <translation>Händler-ID</translation>
    </message>
    <message>
        <source>VIN + EU check digit</source>
        <translation>FIN + EU-Prüfziffer</translation>
    </message>
    <message>
        <source>VIN</source>
        <translation>FIN</translation>
    </message>
    <message>
        <source>Prepare for next layer</source>
        <translation>Nächste Ebene vorbereiten</translation>
    </message>
    <message>
        <source>Please prepare the object for the next layer of photos</source>
        <translation>Bitte bereiten Sie das Objekt für die nächste Ebene von Fotos vor</translation>
    </message>
    <message>
        <source> (e.g. open/close the doors)</source>
        <translation> (z. B. Türen öffnen/schließen)</translation>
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
        <source>Can't complete guided tour</source>
        <translation>Geführte Tour kann nicht beendet werden</translation>
    </message>
    <message>
        <source>Can't complete guided tour: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Die geführte Tour kann nicht beendet werden: %1 verarbeitet gerade Bilder.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Label (optional)</source>
        <translation>Bezeichnung (optional)</translation>
    </message>
    <message>
        <source>Naming</source>
        <translation>Benennung</translation>
    </message>
    <message>
        <source>Vertical Layers
(In Korvelle)</source>
        <translation>Vertikale Ebenen
(in Korvelle)</translation>
    </message>
    <message>
        <source>VIN incomplete</source>
        <translation>FIN unvollständig</translation>
    </message>
    <message>
        <source>The entered VIN is incomplete.

A VIN consists of exactly 17 characters and an optional separate EU style check digit.</source>
        <translation>Die eingegebene FIN ist unvollständig.

Eine FIN besteht aus genau 17 Zeichen und einer optionalen, getrennten Prüfziffer nach EU-Art.</translation>
    </message>
    <message>
        <source>Wrong VIN or check digit</source>
        <translation>Falsche FIN oder Prüfziffer</translation>
    </message>
    <message>
        <source>The entered VIN and check digit don't match.</source>
        <translation>Die eingegebene FIN und die Prüfziffer passen nicht zusammen.</translation>
    </message>
    <message>
        <source>Possibly wrong VIN check digit</source>
        <translation>Möglicherweise falsche FIN-Prüfziffer</translation>
    </message>
    <message>
        <source>You've not entered an EU style check digit and the calculated US style check digit does not match the entered VIN.
The entered VIN might be wrong!

Continue anyway?</source>
        <translation>Sie haben keine Prüfziffer nach EU-Art eingegeben, und die berechnete Prüfziffer nach US-Art passt nicht zur eingegebenen FIN.
Die eingegebene FIN ist möglicherweise falsch!

Trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>Extra Functions</source>
        <translation>Zusatzfunktionen</translation>
    </message>
    <message>
        <source>Send current shot to VQL</source>
        <translation>Aktuelle Aufnahme an VQL senden</translation>
    </message>
    <message>
        <source>Send all shots of selected project to VQL</source>
        <translation>Alle Aufnahmen des gewählten Projekts an VQL senden</translation>
    </message>
    <message>
        <source>Open application log</source>
        <translation>Anwendungsprotokoll öffnen</translation>
    </message>
    <message>
        <source>Can't communicate with Vasquill</source>
        <translation>Keine Verbindung zu Vasquill</translation>
    </message>
    <message>
        <source>Communication with Vasquill failed.
Please check if it's running and try again.</source>
        <translation>Die Kommunikation mit Vasquill ist fehlgeschlagen.
Bitte prüfen Sie, ob Vasquill läuft, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Please fill in all required fields</source>
        <translation>Bitte füllen Sie alle Pflichtfelder aus</translation>
    </message>
    <message>
        <source>"%1" and "%2" mustn't be empty.
Also make sure you have a workspace directory set.</source>
        <translation>„%1“ und „%2“ dürfen nicht leer sein.
Stellen Sie außerdem sicher, dass ein Arbeitsverzeichnis eingestellt ist.</translation>
    </message>
    <message>
        <source>Debug Functions</source>
        <translation>Debug-Funktionen</translation>
    </message>
    <message>
        <source>Rotate by 1.5 turns (450 deg)</source>
        <translation>Um 1,5 Umdrehungen drehen (450 Grad)</translation>
    </message>
    <message>
        <source>Rotate by -1.5 turns (-450 deg)</source>
        <translation>Um -1,5 Umdrehungen drehen (-450 Grad)</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Get 360° camera information</source>
        <translation>Informationen der 360°-Kamera abrufen</translation>
    </message>
    <message>
        <source>Toggle 360° camera live-view</source>
        <translation>Live-View der 360°-Kamera ein/aus</translation>
    </message>
    <message>
        <source>Toggle camera presence updates</source>
        <translation>Meldungen zur Kamerapräsenz ein/aus</translation>
    </message>
    <message>
        <source>Get 1st camera information</source>
        <translation>Informationen der 1. Kamera abrufen</translation>
    </message>
    <message>
        <source>Get 1st details camera information</source>
        <translation>Informationen der 1. Detailkamera abrufen</translation>
    </message>
    <message>
        <source>Toggle 1st camera live-view</source>
        <translation>Live-View der 1. Kamera ein/aus</translation>
    </message>
    <message>
        <source>Toggle 1st details camera live-view</source>
        <translation>Live-View der 1. Detailkamera ein/aus</translation>
    </message>
    <message>
        <source>Get 2nd camera information</source>
        <translation>Informationen der 2. Kamera abrufen</translation>
    </message>
    <message>
        <source>Get 2nd details camera information</source>
        <translation>Informationen der 2. Detailkamera abrufen</translation>
    </message>
    <message>
        <source>Toggle 2nd camera live-view</source>
        <translation>Live-View der 2. Kamera ein/aus</translation>
    </message>
    <message>
        <source>Toggle 2nd details camera live-view</source>
        <translation>Live-View der 2. Detailkamera ein/aus</translation>
    </message>
    <message>
        <source>Toggle video camera recording</source>
        <translation>Aufzeichnung der Videokamera ein/aus</translation>
    </message>
    <message>
        <source>Toggle Modbus coil debugging</source>
        <translation>Modbus-Coil-Debugging ein/aus</translation>
    </message>
    <message>
        <source>Modbus delay</source>
        <translation>Modbus-Verzögerung</translation>
    </message>
    <message>
        <source>Modbus delay: %1 ms</source>
        <translation>Modbus-Verzögerung: %1 ms</translation>
    </message>
    <message>
        <source>Can't abort guided tour</source>
        <translation>Geführte Tour kann nicht abgebrochen werden</translation>
    </message>
    <message>
        <source>Can't abort guided tour: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Die geführte Tour kann nicht abgebrochen werden: %1 verarbeitet gerade Bilder.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Preset %1
not set</source>
        <translation>Voreinstellung %1
nicht belegt</translation>
    </message>
    <message>
        <source>Apply
%1</source>
        <translation>Anwenden
%1</translation>
    </message>
    <message>
        <source>Preset %1
invalid</source>
        <translation>Voreinstellung %1
ungültig</translation>
    </message>
    <message numerus="yes">
        <source>Record Video:
%n second(s)</source>
        <translation><numerusform>Video aufzeichnen:
%n Sekunde</numerusform><numerusform>Video aufzeichnen:
%n Sekunden</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Record Video:
%n turn(s)</source>
        <translation><numerusform>Video aufzeichnen:
%n Umdrehung</numerusform><numerusform>Video aufzeichnen:
%n Umdrehungen</numerusform></translation>
    </message>
    <message>
        <source>No workspace directory configured</source>
        <translation>Kein Arbeitsverzeichnis eingestellt</translation>
    </message>
    <message>
        <source>You must configure a worksapce directory for this application to function correctly.
You can configure the workspace directory in the settings dialog.</source>
        <translation>Damit die Anwendung richtig arbeitet, müssen Sie ein Arbeitsverzeichnis einstellen.
Sie können das Arbeitsverzeichnis in den Einstellungen festlegen.</translation>
    </message>
    <message>
        <source>Can't create workspace directory</source>
        <translation>Arbeitsverzeichnis kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>The configured workspace directory '%1' does not exist.
Tessaline tried to create is for you but failed.
Please create it manually or configure a different workspace location.</source>
        <translation>Das eingestellte Arbeitsverzeichnis „%1“ existiert nicht.
Tessaline hat versucht, es anzulegen, was jedoch fehlgeschlagen ist.
Bitte legen Sie es von Hand an oder stellen Sie ein anderes Arbeitsverzeichnis ein.</translation>
    </message>
    <message>
        <source>Automatic mode start failed</source>
        <translation>Start des Automatikmodus fehlgeschlagen</translation>
    </message>
    <message>
        <source>The automatic start of the %1 automatic mode failed and has been disabled.
Please check the configured paths in the settings dialog.</source>
        <translation>Der automatische Start des Automatikmodus von %1 ist fehlgeschlagen und wurde ausgeschaltet.
Bitte prüfen Sie die eingestellten Pfade in den Einstellungen.</translation>
    </message>
    <message>
        <source>Can't open settings dialog</source>
        <translation>Einstellungen können nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Can't open settings dialog: A camera is taking photos.
Please wait for it to finish and try again.</source>
        <translation>Die Einstellungen können nicht geöffnet werden: Eine Kamera nimmt gerade Fotos auf.
Bitte warten Sie, bis sie fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Can't open settings dialog: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Die Einstellungen können nicht geöffnet werden: %1 verarbeitet gerade Bilder.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Charging</source>
        <translation>Lädt</translation>
    </message>
    <message>
        <source>Charged</source>
        <translation>Geladen</translation>
    </message>
    <message>
        <source>Not Charging</source>
        <translation>Lädt nicht</translation>
    </message>
    <message>
        <source>Light Controller</source>
        <translation>Lichtsteuerung</translation>
    </message>
    <message>
        <source>Ricoh Theta</source>
        <translation>Ricoh Theta</translation>
    </message>
    <message>
        <source>360° Camera</source>
        <translation>360°-Kamera</translation>
    </message>
    <message>
        <source>Camera 1</source>
        <translation>Kamera 1</translation>
    </message>
    <message>
        <source>Details Camera 1</source>
        <translation>Detailkamera 1</translation>
    </message>
    <message>
        <source>Camera 2</source>
        <translation>Kamera 2</translation>
    </message>
    <message>
        <source>Details Camera 2</source>
        <translation>Detailkamera 2</translation>
    </message>
    <message>
        <source>Details Camera</source>
        <translation>Detailkamera</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>(Battery: %1%, %2)</source>
        <translation>(Akku: %1 %, %2)</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Record Video:
Endless</source>
        <translation>Video aufzeichnen:
Endlos</translation>
    </message>
    <message>
        <source>Stop Endless
Recording</source>
        <translation>Endlosvideo
stoppen</translation>
    </message>
    <message>
        <source>Stop Timed
Recording</source>
        <translation>Zeitbegrenztes
Video stoppen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Set Light Scene</source>
        <translation>Lichtszene setzen</translation>
    </message>
    <message>
        <source>Trigger Camera</source>
        <translation>Kamera auslösen</translation>
    </message>
    <message>
        <source>Set Brush</source>
        <translation>Pinsel setzen</translation>
    </message>
    <message>
        <source>Camera is set to auto-focus mode</source>
        <translation>Die Kamera steht auf Autofokus</translation>
    </message>
    <message>
        <source>Possible causes for this delay:</source>
        <translation>Mögliche Ursachen für diese Verzögerung:</translation>
    </message>
    <message>
        <source>Waiting for command</source>
        <translation>Befehl läuft noch</translation>
    </message>
    <message>
        <source>Wait</source>
        <translation>Warten</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Camera without manual focus</source>
        <translation>Kamera ohne manuellen Fokus</translation>
    </message>
    <message>
        <source>The camera %1 is not configured in manual focus mode.
The configured focus mode is '%2'.
Please note that Tessaline might not be able to properly trigger your camera if it's not set to manual focus.</source>
        <translation>Die Kamera %1 ist nicht auf manuellen Fokus eingestellt.
Der eingestellte Fokusmodus ist „%2“.
Bitte beachten Sie, dass Tessaline Ihre Kamera möglicherweise nicht richtig auslösen kann, wenn sie nicht auf manuellen Fokus steht.</translation>
    </message>
    <message>
        <source>Can't start details mode</source>
        <translation>Detailmodus kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>Can't start details mode: %1 is busy.
Please wait for %1 to finish and try again.</source>
        <translation>Der Detailmodus kann nicht gestartet werden: %1 ist beschäftigt.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Can't start details mode: Waiting for images.
Please wait for all remaining (%1) images to finish transferring before trying again.</source>
        <translation>Der Detailmodus kann nicht gestartet werden: Es werden noch Bilder erwartet.
Bitte warten Sie, bis alle restlichen (%1) Bilder übertragen sind, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>360° Interior image processing</source>
        <translation>Innenraumbild 360°</translation>
    </message>
    <message>
        <source>Tiles: starting</source>
        <translation>Kacheln: Start</translation>
    </message>
    <message>
        <source>Tiles: %1/%2</source>
        <translation>Kacheln: %1/%2</translation>
    </message>
    <message>
        <source>Communication with Vasquill failed.
Please make sure it's running and try finalizing your shot again
or disable the Vasquill integration in the settings dialog.</source>
        <translation>Die Kommunikation mit Vasquill ist fehlgeschlagen.
Bitte stellen Sie sicher, dass Vasquill läuft, und schließen Sie die Aufnahme erneut ab
oder deaktivieren Sie die Vasquill-Integration in den Einstellungen.</translation>
    </message>
    <message>
        <source>%1 for %2/%3</source>
        <translation>%1 für %2/%3</translation>
    </message>
    <message>
        <source>Can't start 360 Korvelle processing</source>
        <translation>Verarbeitung mit 360 Korvelle kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>Can't start 360 Korvelle processing.
The following steps need to be completed before 360 Korvelle can be started:
%1
Please complete the steps and start 360 Korvelle processing again.</source>
        <translation>Die Verarbeitung mit 360 Korvelle kann nicht gestartet werden.
Vor dem Start von 360 Korvelle müssen diese Schritte erledigt sein:
%1
Bitte erledigen Sie die Schritte und starten Sie die Verarbeitung mit 360 Korvelle erneut.</translation>
    </message>
    <message>
        <source>Waiting for %1...</source>
        <translation>Warten auf %1...</translation>
    </message>
    <message>
        <source>Finalize</source>
        <translation>Abschließen</translation>
    </message>
    <message>
        <source>Can't finalize shot</source>
        <translation>Aufnahme kann nicht abgeschlossen werden</translation>
    </message>
    <message>
        <source>Can't finalize shot: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Die Aufnahme kann nicht abgeschlossen werden: %1 verarbeitet gerade Bilder.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Can't finalize shot: A camera is taking photos.
Please wait for it to finish and try again.</source>
        <translation>Die Aufnahme kann nicht abgeschlossen werden: Eine Kamera nimmt gerade Fotos auf.
Bitte warten Sie, bis sie fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Finalize?</source>
        <translation>Abschließen?</translation>
    </message>
    <message>
        <source>The current shot can't be finalized.
The following steps need to be completed before the shot can be finalized:
%1
Please complete the steps and click the Finalize button again.</source>
        <translation>Die aktuelle Aufnahme kann nicht abgeschlossen werden.
Vorher müssen diese Schritte erledigt sein:
%1
Bitte erledigen Sie die Schritte und klicken Sie erneut auf die Schaltfläche „Abschließen“.</translation>
    </message>
    <message>
        <source>Finalize anyway</source>
        <translation>Trotzdem abschließen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Should the processing of the current shot be finalized?</source>
        <translation>Soll die Verarbeitung der aktuellen Aufnahme abgeschlossen werden?</translation>
    </message>
    <message>
        <source>Apply
Preset %1</source>
        <translation>Voreinstellung %1
anwenden</translation>
    </message>
    <message>
        <source>Background Removal</source>
        <translation>Freistellung</translation>
    </message>
    <message>
        <source>360 Background Removal</source>
        <translation>Freistellung 360</translation>
    </message>
    <message>
        <source>Detail Background Removal</source>
        <translation>Freistellung Details</translation>
    </message>
    <message>
        <source>Generate
360° HTML</source>
        <translation>360°-HTML
erzeugen</translation>
    </message>
    <message>
        <source>&lt;u&gt;Open Folder&lt;/u&gt;</source>
        <translation>&lt;u&gt;Ordner öffnen&lt;/u&gt;</translation>
    </message>
    <message>
        <source>Start DM/FK Automatic Mode</source>
        <translation>DM/FK-Automatikmodus starten</translation>
    </message>
    <message>
        <source>Post-processing not possible</source>
        <translation>Nachbearbeitung nicht möglich</translation>
    </message>
    <message>
        <source>Missing File</source>
        <translation>Fehlende Datei</translation>
    </message>
    <message>
        <source>The brush file %1 could not be found.
Please check it exists on the disk and is readable</source>
        <translation>Die Pinseldatei %1 wurde nicht gefunden.
Bitte prüfen Sie, ob sie auf dem Datenträger vorhanden und lesbar ist</translation>
    </message>
    <message>
        <source>Stop DM/FK Automatic Mode</source>
        <translation>DM/FK-Automatikmodus beenden</translation>
    </message>
    <message>
        <source>No turntable</source>
        <translation>Kein Drehteller</translation>
    </message>
    <message>
        <source>This shot turns the turntable, but this studio has no turntable.</source>
        <translation>Diese Aufnahme dreht den Drehteller, aber dieses Studio hat keinen Drehteller.</translation>
    </message>
    <message>
        <source>Light scene missing</source>
        <translation>Lichtszene fehlt</translation>
    </message>
    <message>
        <source>The turntable</source>
        <translation>Der Drehteller</translation>
    </message>
    <message>
        <source>The light controller</source>
        <translation>Die Lichtsteuerung</translation>
    </message>
    <message>
        <source>A device</source>
        <translation>Ein Gerät</translation>
    </message>
    <message>
        <source>Device not answering</source>
        <translation>Gerät antwortet nicht</translation>
    </message>
    <message>
        <source>Can't cancel shot</source>
        <translation>Aufnahme kann nicht abgebrochen werden</translation>
    </message>
    <message>
        <source>Can't cancel shot: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Die Aufnahme kann nicht abgebrochen werden: %1 verarbeitet gerade Bilder.
Bitte warten Sie, bis %1 fertig ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Camera battery warning</source>
        <translation>Warnung: Kamera-Akku</translation>
    </message>
    <message>
        <source>Your camera %1 only has %2% battery left.
Consider changing the battery or attaching an AC adapter.</source>
        <translation>Der Akku Ihrer Kamera %1 ist nur noch zu %2 % geladen.
Wechseln Sie den Akku oder schließen Sie ein Netzteil an.</translation>
    </message>
    <message>
        <source>Disk space check failed</source>
        <translation>Prüfung des Speicherplatzes fehlgeschlagen</translation>
    </message>
    <message>
        <source>Tessaline could not check the free disk space on the volume used for your workspace directory.

Please contact </source>
        <translation>Tessaline konnte den freien Speicherplatz auf dem Laufwerk Ihres Arbeitsverzeichnisses nicht prüfen.

Bitte wenden Sie sich an </translation>
    </message>
    <message>
        <source> and include an error description
and a screenshot of this error message.</source>
        <translation> und fügen Sie eine Fehlerbeschreibung
und ein Bildschirmfoto dieser Fehlermeldung bei.</translation>
    </message>
    <message>
        <source>Clean up old uploads?</source>
        <translation>Alte Uploads aufräumen?</translation>
    </message>
    <message>
        <source>Delete permanently</source>
        <translation>Endgültig löschen</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Cleanup needed</source>
        <translation>Aufräumen nötig</translation>
    </message>
    <message>
        <source>Clean up and continue</source>
        <translation>Aufräumen und fortfahren</translation>
    </message>
    <message>
        <source>Continue without cleaning up</source>
        <translation>Ohne Aufräumen fortfahren</translation>
    </message>
    <message>
        <source>Cleanup failed</source>
        <translation>Aufräumen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Some files could not be moved to the Cleanup directory. Please check the Temp* folders in your workspace and remove the files manually.</source>
        <translation>Einige Dateien konnten nicht in den Aufräumordner „Cleanup“ verschoben werden. Bitte prüfen Sie die Temp*-Ordner in Ihrem Arbeitsverzeichnis und entfernen Sie die Dateien von Hand.</translation>
    </message>
    <message>
        <source>Shot already exists</source>
        <translation>Aufnahme existiert bereits</translation>
    </message>
    <message>
        <source>You already did a shot with this combination of %1, %2 and Label.
Do you want to continue?
Existing images might get overwritten!</source>
        <translation>Es gibt bereits eine Aufnahme mit dieser Kombination aus %1, %2 und Bezeichnung.
Möchten Sie fortfahren?
Vorhandene Bilder werden möglicherweise überschrieben!</translation>
    </message>
    <message>
        <source>Can't take a photo with %1: its tethering has ended, so the picture would stay on the camera.
Please check the camera and connect it again.</source>
        <translation>Mit %1 kann kein Foto aufgenommen werden: Das Tethering wurde beendet, das Bild bliebe also auf der Kamera.
Bitte prüfen Sie die Kamera und verbinden Sie sie erneut.</translation>
    </message>
    <message>
        <source>Can't open settings dialog: A shot is running.
Please wait for it to finish (the turntable back in position) or cancel it, and try again.</source>
        <translation>Die Einstellungen können nicht geöffnet werden: Eine Aufnahme läuft.
Bitte warten Sie, bis sie fertig ist (der Drehteller wieder in Position), oder brechen Sie sie ab, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Camera tethering ended</source>
        <translation>Tethering der Kamera beendet</translation>
    </message>
    <message>
        <source>Its pictures no longer reach the workspace, so a shot that waits for them will not complete. Please check the camera (memory card, cable, battery) and connect it again: it is taken up again when it is found.</source>
        <translation>Ihre Bilder erreichen das Arbeitsverzeichnis nicht mehr, eine Aufnahme, die auf sie wartet, wird also nicht fertig. Bitte prüfen Sie die Kamera (Speicherkarte, Kabel, Akku) und verbinden Sie sie erneut: Sie wird wieder übernommen, sobald sie gefunden wird.</translation>
    </message>
    <message>
        <source>The finalisation of %1 / %2 was interrupted. It has been completed now.</source>
        <translation>Der Abschluss von %1 / %2 wurde unterbrochen. Er ist jetzt nachgeholt.</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) moved into the project folders.</source>
        <translation><numerusform>%n Bild in die Projektordner verschoben.</numerusform><numerusform>%n Bilder in die Projektordner verschoben.</numerusform></translation>
    </message>
    <message>
        <source>The shot's uploads have been queued.</source>
        <translation>Die Uploads der Aufnahme stehen in der Warteschlange.</translation>
    </message>
    <message>
        <source>Interrupted finalisation completed</source>
        <translation>Unterbrochener Abschluss nachgeholt</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Project database not updated</source>
        <translation>Projektdatenbank nicht aktualisiert</translation>
    </message>
    <message>
        <source>The project database could not be written; the disk may be full.
Not written:
%1</source>
        <translation>Die Projektdatenbank konnte nicht geschrieben werden; der Datenträger ist möglicherweise voll.
Nicht geschrieben:
%1</translation>
    </message>
    <message>
        <source>Upload queue not saved</source>
        <translation>Upload-Warteschlange nicht gespeichert</translation>
    </message>
    <message>
        <source>Project database is new</source>
        <translation>Projektdatenbank ist neu</translation>
    </message>
    <message numerus="yes">
        <source>The project database
%1
was created new, but the workspace already holds %n finalised product(s). The earlier database was moved or lost: earlier shots, VIN revisions and upload clean-ups are not known to it.</source>
        <translation><numerusform>Die Projektdatenbank
%1
wurde neu angelegt, aber das Arbeitsverzeichnis enthält bereits %n abgeschlossenes Produkt. Die frühere Datenbank wurde verschoben oder ist verloren: Frühere Aufnahmen, FIN-Revisionen und das Aufräumen alter Uploads kennt sie nicht.</numerusform><numerusform>Die Projektdatenbank
%1
wurde neu angelegt, aber das Arbeitsverzeichnis enthält bereits %n abgeschlossene Produkte. Die frühere Datenbank wurde verschoben oder ist verloren: Frühere Aufnahmen, FIN-Revisionen und das Aufräumen alter Uploads kennt sie nicht.</numerusform></translation>
    </message>
    <message>
        <source>Nothing to finalize</source>
        <translation>Nichts abzuschließen</translation>
    </message>
    <message>
        <source>There is nothing to finalize: no picture of this shot is in the workspace's temporary folders.
Take the pictures first, or cancel the shot.</source>
        <translation>Es gibt nichts abzuschließen: Kein Bild dieser Aufnahme liegt in den temporären Ordnern des Arbeitsverzeichnisses.
Nehmen Sie zuerst die Bilder auf oder brechen Sie die Aufnahme ab.</translation>
    </message>
    <message>
        <source>Turntable not back in position</source>
        <translation>Drehteller nicht zurück in Position</translation>
    </message>
    <message>
        <source>no details given</source>
        <translation>keine Angaben</translation>
    </message>
    <message>
        <source>Device error</source>
        <translation>Gerätefehler</translation>
    </message>
    <message>
        <source>%1 reported an error on its way back to the return position: %2
The pictures taken stay as they are. Please check the device and its connection before the next shot.</source>
        <translation>%1 hat auf dem Weg zurück zur Rückkehrposition einen Fehler gemeldet: %2
Die aufgenommenen Bilder bleiben, wie sie sind. Bitte prüfen Sie das Gerät und seine Verbindung vor der nächsten Aufnahme.</translation>
    </message>
    <message>
        <source>%1 reported an error: %2
The shot was cancelled. Please check the device and its connection, then start the shot again.</source>
        <translation>%1 hat einen Fehler gemeldet: %2
Die Aufnahme wurde abgebrochen. Bitte prüfen Sie das Gerät und seine Verbindung und starten Sie die Aufnahme dann erneut.</translation>
    </message>
    <message>
        <source>Nothing to shoot</source>
        <translation>Nichts aufzunehmen</translation>
    </message>
    <message>
        <source>There is some data left over from a previous, not yet finalized, processing run:
%1
"Clean up and continue" moves it into the workspace's "Cleanup" folder before the shot starts.
"Continue without cleaning up" keeps it where it is: the new shot counts only its own pictures, but the pictures left over will be part of the new shot's web spin and will be finalized with it.</source>
        <translation>Von einem früheren, noch nicht abgeschlossenen Durchgang sind Daten übrig:
%1
„Aufräumen und fortfahren“ verschiebt sie vor dem Start der Aufnahme in den Ordner „Cleanup“ des Arbeitsverzeichnisses.
„Ohne Aufräumen fortfahren“ lässt sie, wo sie sind: Die neue Aufnahme zählt nur ihre eigenen Bilder, doch die übrigen Bilder werden Teil des Web-Spins der neuen Aufnahme und mit ihr abgeschlossen.</translation>
    </message>
    <message>
        <source>(files other than pictures)</source>
        <translation>(andere Dateien als Bilder)</translation>
    </message>
    <message>
        <source>Pictures left over</source>
        <translation>Übrig gebliebene Bilder</translation>
    </message>
    <message>
        <source>Exterior spin</source>
        <translation>Außen-Spin</translation>
    </message>
    <message>
        <source>Interior panorama</source>
        <translation>Innenraumpanorama</translation>
    </message>
    <message>
        <source>Finalisation journal damaged</source>
        <translation>Abschlussplan beschädigt</translation>
    </message>
    <message>
        <source>Interrupted finalisation not completed</source>
        <translation>Unterbrochener Abschluss nicht nachgeholt</translation>
    </message>
    <message>
        <source>The finalisation of %1 / %2 was interrupted. Its files are in the project folders, but the upload queue could not save these results of the shot, so they are not queued for upload yet:
%3

They are queued again at the next shot and at Finalize; nothing else is finalized until then. Please make room on the disk of the program's data folder, or make it writable.</source>
        <translation>Der Abschluss von %1 / %2 wurde unterbrochen. Seine Dateien liegen in den Projektordnern, doch die Upload-Warteschlange konnte diese Ergebnisse der Aufnahme nicht speichern, daher stehen sie noch nicht zum Hochladen an:
%3

Sie werden bei der nächsten Aufnahme und beim Abschließen erneut eingereiht; bis dahin wird nichts anderes abgeschlossen. Bitte schaffen Sie Platz auf dem Datenträger des Datenordners des Programms oder machen Sie ihn beschreibbar.</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) of the shot had left the temporary folders without reaching the project folders; they were not finalised.</source>
        <translation><numerusform>%n Bild der Aufnahme hat die temporären Ordner verlassen, ohne die Projektordner zu erreichen; es wurde nicht abgeschlossen.</numerusform><numerusform>%n Bilder der Aufnahme haben die temporären Ordner verlassen, ohne die Projektordner zu erreichen; sie wurden nicht abgeschlossen.</numerusform></translation>
    </message>
    <message>
        <source>Uploads not queued</source>
        <translation>Uploads nicht eingereiht</translation>
    </message>
    <message>
        <source>The upload queue could not save these results of the shot, so they are not queued for upload:
%1
The pictures are in the project folders; they are queued again at the next shot or Finalize.</source>
        <translation>Die Upload-Warteschlange konnte diese Ergebnisse der Aufnahme nicht speichern, daher stehen sie nicht zum Hochladen an:
%1
Die Bilder liegen in den Projektordnern; sie werden bei der nächsten Aufnahme oder beim Abschließen erneut eingereiht.</translation>
    </message>
    <message numerus="yes">
        <source>%1 for %2/%3, %n changed file(s)</source>
        <translation><numerusform>%1 für %2/%3, %n geänderte Datei</numerusform><numerusform>%1 für %2/%3, %n geänderte Dateien</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) got the shot's metadata now.</source>
        <translation><numerusform>%n Bild hat jetzt die Metadaten der Aufnahme erhalten.</numerusform><numerusform>%n Bilder haben jetzt die Metadaten der Aufnahme erhalten.</numerusform></translation>
    </message>
    <message>
        <source>Metadata missing</source>
        <translation>Metadaten fehlen</translation>
    </message>
    <message>
        <source>The shot was cancelled.</source>
        <translation>Die Aufnahme wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The controller reported an error (%1) and takes no more commands until its connection is opened anew.

Press "Reconnect" to open the connection anew now. With "Not now" the controller stays out of use until Tessaline is restarted.</source>
        <translation>Der Controller hat einen Fehler gemeldet (%1) und nimmt keine Befehle mehr an, bis seine Verbindung neu aufgebaut wird.

Klicken Sie auf „Neu verbinden“, um die Verbindung jetzt neu aufzubauen. Mit „Nicht jetzt“ bleibt der Controller außer Betrieb, bis Tessaline neu gestartet wird.</translation>
    </message>
    <message>
        <source>Controller stopped</source>
        <translation>Controller angehalten</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Neu verbinden</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>%1 is not ready</source>
        <translation>%1 ist nicht bereit</translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, which does not answer yet: it may still be starting. Pictures taken now would not be freed, and the shot would not be completed.
Please start the shot again once %1 is ready, or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Die Bilder dieser Aufnahme werden von %1 freigestellt, das noch nicht antwortet: Es startet vielleicht noch. Jetzt aufgenommene Bilder würden nicht freigestellt, und die Aufnahme würde nicht fertig.
Bitte starten Sie die Aufnahme erneut, sobald %1 bereit ist, oder wählen Sie in den Einstellungen „Nicht verarbeiten“, um ohne %1 aufzunehmen.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>the upload state, then what it waits for or why it failed</comment>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>Executing a "%1" command took longer than expected. Currently the command has been pending for %n seconds.</source>
        <translation><numerusform>Der Befehl „%1“ dauert länger als erwartet. Er läuft bereits seit %n Sekunde.</numerusform><numerusform>Der Befehl „%1“ dauert länger als erwartet. Er läuft bereits seit %n Sekunden.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The workspace's temporary folders still hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</source>
        <translation><numerusform>Die temporären Ordner des Arbeitsverzeichnisses enthalten noch %n Bild einer Aufnahme, die nicht abgeschlossen wurde:
%1

Bei der nächsten Aufnahme können Sie es aufräumen oder behalten.</numerusform><numerusform>Die temporären Ordner des Arbeitsverzeichnisses enthalten noch %n Bilder einer Aufnahme, die nicht abgeschlossen wurde:
%1

Bei der nächsten Aufnahme können Sie sie aufräumen oder behalten.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The camera folder holds %n pictures, but this shot expected %1.
All %n pictures will be moved into the project folders.</source>
        <translation><numerusform>Der Kameraordner enthält %n Bild, diese Aufnahme hat aber %1 erwartet.
Es wird in die Projektordner verschoben.</numerusform><numerusform>Der Kameraordner enthält %n Bilder, diese Aufnahme hat aber %1 erwartet.
Alle %n Bilder werden in die Projektordner verschoben.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least one image.</source>
        <translation><numerusform>Die Nachbearbeitung ist nicht möglich, da der Quellordner (%1) nicht genügend Bilder für die eingestellte Methode enthält.
Der Ordner enthält %n Bild, die eingestellte Methode braucht aber mindestens ein Bild.</numerusform><numerusform>Die Nachbearbeitung ist nicht möglich, da der Quellordner (%1) nicht genügend Bilder für die eingestellte Methode enthält.
Der Ordner enthält %n Bilder, die eingestellte Methode braucht aber mindestens ein Bild.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least %2 images.</source>
        <translation><numerusform>Die Nachbearbeitung ist nicht möglich, da der Quellordner (%1) nicht genügend Bilder für die eingestellte Methode enthält.
Der Ordner enthält %n Bild, die eingestellte Methode braucht aber mindestens %2 Bilder.</numerusform><numerusform>Die Nachbearbeitung ist nicht möglich, da der Quellordner (%1) nicht genügend Bilder für die eingestellte Methode enthält.
Der Ordner enthält %n Bilder, die eingestellte Methode braucht aber mindestens %2 Bilder.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Clean up old uploads?

There are uploads that can be cleaned up (older than %n days) to recover disk space.</source>
        <translation><numerusform>Alte Uploads aufräumen?

Es gibt Uploads, die aufgeräumt werden können (älter als %n Tag), um Speicherplatz freizugeben.</numerusform><numerusform>Alte Uploads aufräumen?

Es gibt Uploads, die aufgeräumt werden können (älter als %n Tage), um Speicherplatz freizugeben.</numerusform></translation>
    </message>
    <message>
        <source>Clean up old uploads?

There are uploads that can be cleaned up (older than %1 days) to recover disk space.</source>
        <translation>Alte Uploads aufräumen?

Es gibt Uploads, die aufgeräumt werden können (älter als %1 Tage), um Speicherplatz freizugeben.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a temporary folder, then how many pictures it holds</comment>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>The workspace's temporary folders hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</source>
        <translation><numerusform>Die temporären Ordner des Arbeitsverzeichnisses enthalten %n Bild einer Aufnahme, die nicht abgeschlossen wurde:
%1

Bei der nächsten Aufnahme können Sie es aufräumen oder behalten.</numerusform><numerusform>Die temporären Ordner des Arbeitsverzeichnisses enthalten %n Bilder einer Aufnahme, die nicht abgeschlossen wurde:
%1

Bei der nächsten Aufnahme können Sie sie aufräumen oder behalten.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n shots per 360° rotation</source>
        <translation><numerusform>%n Aufnahme pro 360°-Umdrehung</numerusform><numerusform>%n Aufnahmen pro 360°-Umdrehung</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n photos in manual mode</source>
        <translation><numerusform>%n Foto im manuellen Modus</numerusform><numerusform>%n Fotos im manuellen Modus</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot would take no picture (%n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</source>
        <translation><numerusform>Diese Aufnahme würde kein Bild aufnehmen (%n Ebene).
Bitte stellen Sie in den Einstellungen mindestens ein Bild und mindestens eine Ebene ein und starten Sie die Aufnahme erneut.</numerusform><numerusform>Diese Aufnahme würde kein Bild aufnehmen (%n Ebenen).
Bitte stellen Sie in den Einstellungen mindestens ein Bild und mindestens eine Ebene ein und starten Sie die Aufnahme erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot would take no picture (%1, %n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</source>
        <translation><numerusform>Diese Aufnahme würde kein Bild aufnehmen (%1, %n Ebene).
Bitte stellen Sie in den Einstellungen mindestens ein Bild und mindestens eine Ebene ein und starten Sie die Aufnahme erneut.</numerusform><numerusform>Diese Aufnahme würde kein Bild aufnehmen (%1, %n Ebenen).
Bitte stellen Sie in den Einstellungen mindestens ein Bild und mindestens eine Ebene ein und starten Sie die Aufnahme erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot needs light scene %1, but only %n light scenes are set up.
Please check the light scenes in the settings.</source>
        <translation><numerusform>Diese Aufnahme braucht die Lichtszene %1, es ist aber nur %n Lichtszene eingerichtet.
Bitte prüfen Sie die Lichtszenen in den Einstellungen.</numerusform><numerusform>Diese Aufnahme braucht die Lichtszene %1, es sind aber nur %n Lichtszenen eingerichtet.
Bitte prüfen Sie die Lichtszenen in den Einstellungen.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The turntable did not reach its return position (%1°) within %n seconds.
The pictures taken stay as they are. Please check the turntable and its connection before the next shot.</source>
        <translation><numerusform>Der Drehteller hat seine Rückkehrposition (%1°) nicht innerhalb von %n Sekunde erreicht.
Die aufgenommenen Bilder bleiben, wie sie sind. Bitte prüfen Sie den Drehteller und seine Verbindung vor der nächsten Aufnahme.</numerusform><numerusform>Der Drehteller hat seine Rückkehrposition (%1°) nicht innerhalb von %n Sekunden erreicht.
Die aufgenommenen Bilder bleiben, wie sie sind. Bitte prüfen Sie den Drehteller und seine Verbindung vor der nächsten Aufnahme.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 did not answer within %n seconds, so the shot was cancelled.
Please check the device and its connection, then start the shot again.</source>
        <translation><numerusform>%1 hat nicht innerhalb von %n Sekunde geantwortet, deshalb wurde die Aufnahme abgebrochen.
Bitte prüfen Sie das Gerät und seine Verbindung und starten Sie die Aufnahme dann erneut.</numerusform><numerusform>%1 hat nicht innerhalb von %n Sekunden geantwortet, deshalb wurde die Aufnahme abgebrochen.
Bitte prüfen Sie das Gerät und seine Verbindung und starten Sie die Aufnahme dann erneut.</numerusform></translation>
    </message>
    <message>
        <source>unknown cause</source>
        <translation>Ursache unbekannt</translation>
    </message>
    <message>
        <source>Finalisation journal not saved</source>
        <translation>Abschlussplan nicht gespeichert</translation>
    </message>
    <message>
        <source>The finalisation's journal could not be written to
%1
(%2).

So that no upload is sent twice, these results of the shot are not queued for upload:
%3

The pictures are in the project folders. Please make room on the workspace's disk or make the workspace writable: they are queued at the next shot or Finalize.</source>
        <translation>Der Abschlussplan konnte nicht geschrieben werden nach
%1
(%2).

Damit kein Upload doppelt gesendet wird, stehen diese Ergebnisse der Aufnahme nicht zum Hochladen an:
%3

Die Bilder liegen in den Projektordnern. Bitte schaffen Sie Platz auf dem Datenträger des Arbeitsverzeichnisses oder machen Sie das Arbeitsverzeichnis beschreibbar: Sie werden bei der nächsten Aufnahme oder beim Abschließen eingereiht.</translation>
    </message>
    <message>
        <source>The finalisation of %1 / %2 was interrupted. Its files are in the project folders, but its journal could not be written to
%3
(%4).

So that no upload is sent twice, these results of the shot are not queued for upload yet:
%5

They are queued at the next shot and at Finalize; nothing else is finalized until then. Please make room on the workspace's disk or make the workspace writable.</source>
        <translation>Der Abschluss von %1 / %2 wurde unterbrochen. Seine Dateien liegen in den Projektordnern, doch sein Abschlussplan konnte nicht geschrieben werden nach
%3
(%4).

Damit kein Upload doppelt gesendet wird, stehen diese Ergebnisse der Aufnahme noch nicht zum Hochladen an:
%5

Sie werden bei der nächsten Aufnahme und beim Abschließen eingereiht; bis dahin wird nichts anderes abgeschlossen. Bitte schaffen Sie Platz auf dem Datenträger des Arbeitsverzeichnisses oder machen Sie das Arbeitsverzeichnis beschreibbar.</translation>
    </message>
    <message>
        <source>The finalisation's journal could not be written to
%1
(%2).

It does not show the last steps of the end of the shot %3 / %4: the next shot or Finalize goes over them again. Please make room on the workspace's disk or make the workspace writable.</source>
        <translation>Der Abschlussplan konnte nicht geschrieben werden nach
%1
(%2).

Er zeigt die letzten Schritte des Abschlusses der Aufnahme %3 / %4 nicht: Die nächste Aufnahme oder das Abschließen geht sie noch einmal durch. Bitte schaffen Sie Platz auf dem Datenträger des Arbeitsverzeichnisses oder machen Sie das Arbeitsverzeichnis beschreibbar.</translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation>%1 antwortet nicht</translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, which did not answer its last command in time and may hang. Pictures taken now would not be freed, and the shot would not be completed.
Please start the shot again once %1 answers (restart it if it hangs), or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Die Bilder dieser Aufnahme werden von %1 freigestellt, das seinen letzten Befehl nicht rechtzeitig beantwortet hat und vielleicht hängt. Jetzt aufgenommene Bilder würden nicht freigestellt, und die Aufnahme würde nicht fertig.
Bitte starten Sie die Aufnahme erneut, sobald %1 antwortet (starten Sie %1 neu, wenn es hängt), oder wählen Sie in den Einstellungen „Nicht verarbeiten“, um ohne %1 aufzunehmen.</translation>
    </message>
    <message>
        <source>%1 did not answer a command in time and may hang. The pictures of this shot are not freed from their background while it does not answer, and the shot will not be completed.
Please check %1 and restart it if it hangs, or cancel the shot and choose "Don't process" in the settings to shoot without it.</source>
        <translation>%1 hat einen Befehl nicht rechtzeitig beantwortet und hängt vielleicht. Die Bilder dieser Aufnahme werden nicht freigestellt, solange %1 nicht antwortet, und die Aufnahme wird nicht fertig.
Bitte prüfen Sie %1 und starten Sie es neu, wenn es hängt, oder brechen Sie die Aufnahme ab und wählen Sie in den Einstellungen „Nicht verarbeiten“, um ohne %1 aufzunehmen.</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left over in the temporary folders are links to files elsewhere:
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes the links out of the temporary folders; the files they lead to stay as they are. "Continue without cleaning up" leaves the links where they are. Please remove by hand those that do not belong there.</source>
        <translation><numerusform>%n übrig gebliebene Datei in den temporären Ordnern ist ein Verweis auf eine Datei an anderem Ort:
%1
Ein Verweis wird nie abgeschlossen oder hochgeladen, was Sie auch wählen. „Aufräumen und fortfahren“ nimmt den Verweis aus den temporären Ordnern; die Datei, auf die er verweist, bleibt, wie sie ist. „Ohne Aufräumen fortfahren“ lässt den Verweis, wo er ist. Bitte entfernen Sie ihn von Hand, wenn er nicht dorthin gehört.</numerusform><numerusform>%n übrig gebliebene Dateien in den temporären Ordnern sind Verweise auf Dateien an anderem Ort:
%1
Verweise werden nie abgeschlossen oder hochgeladen, was Sie auch wählen. „Aufräumen und fortfahren“ nimmt die Verweise aus den temporären Ordnern; die Dateien, auf die sie verweisen, bleiben, wie sie sind. „Ohne Aufräumen fortfahren“ lässt die Verweise, wo sie sind. Bitte entfernen Sie die Verweise, die nicht dorthin gehören, von Hand.</numerusform></translation>
    </message>
    <message>
        <source>%1: %2 does not answer and may hang.
Please check %2 and restart it if it hangs, then try again.</source>
        <translation>%1: %2 antwortet nicht und hängt vielleicht.
Bitte prüfen Sie %2 und starten Sie es neu, wenn es hängt, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>%1 did not answer a command in time and may hang. The shot is cancelled all the same.
Please check %1 and restart it if it hangs before you start the next shot.</source>
        <translation>%1 hat einen Befehl nicht rechtzeitig beantwortet und hängt vielleicht. Die Aufnahme wird trotzdem abgebrochen.
Bitte prüfen Sie %1 und starten Sie es neu, wenn es hängt, bevor Sie die nächste Aufnahme starten.</translation>
    </message>
    <message numerus="yes">
        <source>%n link(s) left over in the temporary folders lead nowhere (what they name is not there):
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes them out of the temporary folders; "Continue without cleaning up" leaves them where they are.</source>
        <translation><numerusform>%n übrig gebliebener Verweis in den temporären Ordnern führt ins Leere (was er nennt, ist nicht da):
%1
Ein Verweis wird nie abgeschlossen oder hochgeladen, was Sie auch wählen. „Aufräumen und fortfahren“ nimmt ihn aus den temporären Ordnern; „Ohne Aufräumen fortfahren“ lässt ihn, wo er ist.</numerusform><numerusform>%n übrig gebliebene Verweise in den temporären Ordnern führen ins Leere (was sie nennen, ist nicht da):
%1
Verweise werden nie abgeschlossen oder hochgeladen, was Sie auch wählen. „Aufräumen und fortfahren“ nimmt sie aus den temporären Ordnern; „Ohne Aufräumen fortfahren“ lässt sie, wo sie sind.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Until then, %n upload package(s) of an earlier finalisation of %1 / %2 wait in the upload queue.</source>
        <translation><numerusform>Bis dahin wartet %n Upload-Paket eines früheren Abschlusses von %1 / %2 in der Upload-Warteschlange.</numerusform><numerusform>Bis dahin warten %n Upload-Pakete eines früheren Abschlusses von %1 / %2 in der Upload-Warteschlange.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 does not run, and %n images of this shot are not freed from their background.
Start %1 to free them, then try again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 läuft nicht, und %n Bild dieser Aufnahme ist nicht freigestellt.
Starten Sie %1, um es freizustellen, und versuchen Sie es dann erneut.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 läuft nicht, und %n Bilder dieser Aufnahme sind nicht freigestellt.
Starten Sie %1, um sie freizustellen, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message>
        <source>Start %1</source>
        <translation>%1 starten</translation>
    </message>
    <message>
        <source>%1 has ended</source>
        <translation>%1 wurde beendet</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images of this shot are not freed from their background.
Please free them in %1, then try again, or cancel the shot.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bild dieser Aufnahme ist nicht freigestellt.
Bitte stellen Sie es in %1 frei und versuchen Sie es dann erneut, oder brechen Sie die Aufnahme ab.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bilder dieser Aufnahme sind nicht freigestellt.
Bitte stellen Sie sie in %1 frei und versuchen Sie es dann erneut, oder brechen Sie die Aufnahme ab.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now and is handed them; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>%1 läuft nicht, und %n Bild der laufenden Aufnahme ist noch nicht freigestellt. %1 wird jetzt erneut gestartet und erhält es; sobald es freigestellt ist, ist die Aufnahme fertig und kann abgeschlossen werden.
Dieser Start wird nicht ausgeführt: Die laufende Aufnahme behält ihre Bilder.</numerusform><numerusform>%1 läuft nicht, und %n Bilder der laufenden Aufnahme sind noch nicht freigestellt. %1 wird jetzt erneut gestartet und erhält sie; sobald sie freigestellt sind, ist die Aufnahme fertig und kann abgeschlossen werden.
Dieser Start wird nicht ausgeführt: Die laufende Aufnahme behält ihre Bilder.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now: please free them with it; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>%1 läuft nicht, und %n Bild der laufenden Aufnahme ist noch nicht freigestellt. %1 wird jetzt erneut gestartet: Bitte stellen Sie es damit frei; sobald es freigestellt ist, ist die Aufnahme fertig und kann abgeschlossen werden.
Dieser Start wird nicht ausgeführt: Die laufende Aufnahme behält ihre Bilder.</numerusform><numerusform>%1 läuft nicht, und %n Bilder der laufenden Aufnahme sind noch nicht freigestellt. %1 wird jetzt erneut gestartet: Bitte stellen Sie sie damit frei; sobald sie freigestellt sind, ist die Aufnahme fertig und kann abgeschlossen werden.
Dieser Start wird nicht ausgeführt: Die laufende Aufnahme behält ihre Bilder.</numerusform></translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, which ended while the shot was being started. It is started again now. Pictures taken before it runs would not be freed, and the shot would not be completed.
Please start the shot again once %1 is ready, or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Die Bilder dieser Aufnahme werden von %1 freigestellt, das beendet wurde, während die Aufnahme gestartet wurde. Es wird jetzt erneut gestartet. Bilder, die aufgenommen werden, bevor es läuft, würden nicht freigestellt, und die Aufnahme würde nicht fertig.
Bitte starten Sie die Aufnahme erneut, sobald %1 bereit ist, oder wählen Sie in den Einstellungen „Nicht verarbeiten“, um ohne %1 aufzunehmen.</translation>
    </message>
    <message numerus="yes">
        <source>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again, which is handed the pictures it has not freed; the shot can be finalized once they are freed.</source>
        <translation><numerusform>%1 wurde beendet, bevor es die Bilder dieser Aufnahme freigestellt hatte: %n Bild ist noch nicht freigestellt.
Sobald die Bilder der Aufnahme aufgenommen sind, drücken Sie „Abschließen“: Das startet %1 erneut, und es erhält das Bild, das es noch nicht freigestellt hat; die Aufnahme kann abgeschlossen werden, sobald es freigestellt ist.</numerusform><numerusform>%1 wurde beendet, bevor es die Bilder dieser Aufnahme freigestellt hatte: %n Bilder sind noch nicht freigestellt.
Sobald die Bilder der Aufnahme aufgenommen sind, drücken Sie „Abschließen“: Das startet %1 erneut, und es erhält die Bilder, die es noch nicht freigestellt hat; die Aufnahme kann abgeschlossen werden, sobald sie freigestellt sind.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again; then free the remaining pictures with it.</source>
        <translation><numerusform>%1 wurde beendet, bevor es die Bilder dieser Aufnahme freigestellt hatte: %n Bild ist noch nicht freigestellt.
Sobald die Bilder der Aufnahme aufgenommen sind, drücken Sie „Abschließen“: Das startet %1 erneut; stellen Sie dann das restliche Bild damit frei.</numerusform><numerusform>%1 wurde beendet, bevor es die Bilder dieser Aufnahme freigestellt hatte: %n Bilder sind noch nicht freigestellt.
Sobald die Bilder der Aufnahme aufgenommen sind, drücken Sie „Abschließen“: Das startet %1 erneut; stellen Sie dann die restlichen Bilder damit frei.</numerusform></translation>
    </message>
    <message>
        <source>Can't finalize shot yet: all images of this shot are freed from their background now, and its web spin is being made.
Please press Finalize again once it is done.</source>
        <translation>Die Aufnahme kann noch nicht abgeschlossen werden: Alle Bilder dieser Aufnahme sind jetzt freigestellt, und der Web-Spin der Aufnahme wird erstellt.
Bitte klicken Sie erneut auf „Abschließen“, sobald er fertig ist.</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: in its automatic mode it took them as images it had seen before.
Hand them to %1 to free them, then try again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bild ist nicht freigestellt: Im Automatikmodus hat %1 es als bereits bekanntes Bild übergangen.
Übergeben Sie es an %1, um es freizustellen, und versuchen Sie es dann erneut.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bilder sind nicht freigestellt: Im Automatikmodus hat %1 sie als bereits bekannte Bilder übergangen.
Übergeben Sie sie an %1, um sie freizustellen, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message>
        <source>Hand over to %1</source>
        <translation>An %1 übergeben</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images of this shot that it was handed are still not freed from their background.
Please free them in %1, then try again, or cancel the shot.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bild dieser Aufnahme, das es erhalten hat, ist noch nicht freigestellt.
Bitte stellen Sie es in %1 frei und versuchen Sie es dann erneut, oder brechen Sie die Aufnahme ab.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bilder dieser Aufnahme, die es erhalten hat, sind noch nicht freigestellt.
Bitte stellen Sie sie in %1 frei und versuchen Sie es dann erneut, oder brechen Sie die Aufnahme ab.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The connection to %1 was lost while %1 runs on, and %n images of the shot under way are not freed from their background yet. The connection is being made again; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>Die Verbindung zu %1 ist abgebrochen, während %1 weiterläuft, und %n Bild der laufenden Aufnahme ist noch nicht freigestellt. Die Verbindung wird neu aufgebaut; sobald das Bild freigestellt ist, ist die Aufnahme fertig und kann abgeschlossen werden.
Dieser Start wird nicht ausgeführt: Die laufende Aufnahme behält ihre Bilder.</numerusform><numerusform>Die Verbindung zu %1 ist abgebrochen, während %1 weiterläuft, und %n Bilder der laufenden Aufnahme sind noch nicht freigestellt. Die Verbindung wird neu aufgebaut; sobald die Bilder freigestellt sind, ist die Aufnahme fertig und kann abgeschlossen werden.
Dieser Start wird nicht ausgeführt: Die laufende Aufnahme behält ihre Bilder.</numerusform></translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, whose connection was lost. %1 runs on, and the connection is being made again. Pictures taken before it is connected again would not be freed, and the shot would not be completed.
Please start the shot again once %1 is ready, or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Die Bilder dieser Aufnahme werden von %1 freigestellt, dessen Verbindung abgebrochen ist. %1 läuft weiter, und die Verbindung wird neu aufgebaut. Bilder, die aufgenommen werden, bevor die Verbindung wieder steht, würden nicht freigestellt, und die Aufnahme würde nicht fertig.
Bitte starten Sie die Aufnahme erneut, sobald %1 bereit ist, oder wählen Sie in den Einstellungen „Nicht verarbeiten“, um ohne %1 aufzunehmen.</translation>
    </message>
    <message numerus="yes">
        <source>These images were left over in the camera folder from an earlier shot that was not finalized.</source>
        <translation><numerusform>Dieses Bild ist im Kameraordner von einer früheren Aufnahme übrig, die nicht abgeschlossen wurde.</numerusform><numerusform>Diese Bilder sind im Kameraordner von einer früheren Aufnahme übrig, die nicht abgeschlossen wurde.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n of these images were left over in the camera folder from an earlier shot that was not finalized.</source>
        <translation><numerusform>%n dieser Bilder ist im Kameraordner von einer früheren Aufnahme übrig, die nicht abgeschlossen wurde.</numerusform><numerusform>%n dieser Bilder sind im Kameraordner von einer früheren Aufnahme übrig, die nicht abgeschlossen wurde.</numerusform></translation>
    </message>
    <message>
        <source>Can't finalize shot yet: its web spin is being made.
Please press Finalize again once it is done.</source>
        <translation>Die Aufnahme kann noch nicht abgeschlossen werden: Der Web-Spin der Aufnahme wird erstellt.
Bitte klicken Sie erneut auf „Abschließen“, sobald er fertig ist.</translation>
    </message>
    <message numerus="yes">
        <source>The connection could not be made again within %n seconds, although %1 runs on: it may hang. It is being tried again now; if it does not come back, please restart %1.</source>
        <translation><numerusform>Die Verbindung konnte nicht innerhalb von %n Sekunde neu aufgebaut werden, obwohl %1 weiterläuft: %1 hängt möglicherweise. Sie wird jetzt erneut versucht; wenn sie nicht zurückkommt, starten Sie %1 bitte neu.</numerusform><numerusform>Die Verbindung konnte nicht innerhalb von %n Sekunden neu aufgebaut werden, obwohl %1 weiterläuft: %1 hängt möglicherweise. Sie wird jetzt erneut versucht; wenn sie nicht zurückkommt, starten Sie %1 bitte neu.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: their results cannot be written into the folder "%2" (%3).
Make room on its disk or make the folder writable, then hand them to %1 again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bild ist nicht freigestellt: Sein Ergebnis kann nicht in den Ordner „%2“ geschrieben werden (%3).
Schaffen Sie Platz auf dem Datenträger oder machen Sie den Ordner beschreibbar, und übergeben Sie das Bild dann erneut an %1.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bilder sind nicht freigestellt: Ihre Ergebnisse können nicht in den Ordner „%2“ geschrieben werden (%3).
Schaffen Sie Platz auf dem Datenträger oder machen Sie den Ordner beschreibbar, und übergeben Sie die Bilder dann erneut an %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: the results %2 are not whole pictures.
Hand them to %1 again to free them, then try again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bild ist nicht freigestellt: Das Ergebnis %2 ist kein vollständiges Bild.
Übergeben Sie es erneut an %1, um es freizustellen, und versuchen Sie es dann erneut.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bilder sind nicht freigestellt: Die Ergebnisse %2 sind keine vollständigen Bilder.
Übergeben Sie sie erneut an %1, um sie freizustellen, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" carry the name of no picture of this shot: %2.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ trägt den Namen keines Bildes dieser Aufnahme: %2.</numerusform><numerusform>%n Dateien im Ordner „%1“ tragen den Namen keines Bildes dieser Aufnahme: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are copies of camera pictures of this shot, not their results: %2.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ ist eine Kopie eines Kamerabildes dieser Aufnahme, nicht sein Ergebnis: %2.</numerusform><numerusform>%n Dateien im Ordner „%1“ sind Kopien von Kamerabildern dieser Aufnahme, nicht ihre Ergebnisse: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" were there before the pictures of this shot were taken: %2.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ lag dort schon, bevor die Bilder dieser Aufnahme gemacht wurden: %2.</numerusform><numerusform>%n Dateien im Ordner „%1“ lagen dort schon, bevor die Bilder dieser Aufnahme gemacht wurden: %2.</numerusform></translation>
    </message>
    <message>
        <source>They are not filed with the shot and stay in the folder.</source>
        <translation>Sie werden nicht mit der Aufnahme abgelegt und bleiben im Ordner.</translation>
    </message>
    <message numerus="yes">
        <source>%n results of detail pictures in the folder "%1" are not whole pictures: %2.</source>
        <translation><numerusform>%n Ergebnis eines Detailbildes im Ordner „%1“ ist kein vollständiges Bild: %2.</numerusform><numerusform>%n Ergebnisse von Detailbildern im Ordner „%1“ sind keine vollständigen Bilder: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n camera pictures of this shot are empty or cut short: %1.</source>
        <translation><numerusform>%n Kamerabild dieser Aufnahme ist leer oder abgeschnitten: %1.</numerusform><numerusform>%n Kamerabilder dieser Aufnahme sind leer oder abgeschnitten: %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 saved broken results of %n camera pictures of this shot twice: %2.</source>
        <translation><numerusform>%1 hat von %n Kamerabild dieser Aufnahme zweimal ein defektes Ergebnis gespeichert: %2.</numerusform><numerusform>%1 hat von %n Kamerabildern dieser Aufnahme zweimal defekte Ergebnisse gespeichert: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>They cannot be freed from their background and are not handed to %1.
The shot can be filed without their %n positions, which stay empty in the project folders while the pictures stay in the folder "%2", or the pictures of the shot can be cleaned up.</source>
        <translation><numerusform>Sie können nicht freigestellt werden und werden %1 nicht übergeben.
Die Aufnahme kann ohne ihre %n Position abgelegt werden, die in den Projektordnern leer bleibt, während die Bilder im Ordner „%2“ bleiben, oder die Bilder der Aufnahme können aufgeräumt werden.</numerusform><numerusform>Sie können nicht freigestellt werden und werden %1 nicht übergeben.
Die Aufnahme kann ohne ihre %n Positionen abgelegt werden, die in den Projektordnern leer bleiben, während die Bilder im Ordner „%2“ bleiben, oder die Bilder der Aufnahme können aufgeräumt werden.</numerusform></translation>
    </message>
    <message>
        <source>Finalize without them</source>
        <translation>Ohne sie abschließen</translation>
    </message>
    <message>
        <source>Clean up</source>
        <translation>Aufräumen</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: %1 took them up, but no result of them is in the folder "%2" (%3).
Hand them to %1 again to free them, then try again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bild ist nicht freigestellt: %1 hat es übernommen, aber kein Ergebnis davon liegt im Ordner „%2“ (%3).
Übergeben Sie es erneut an %1, um es freizustellen, und versuchen Sie es dann erneut.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: %1 ist nicht beschäftigt, aber %n Bilder sind nicht freigestellt: %1 hat sie übernommen, aber kein Ergebnis davon liegt im Ordner „%2“ (%3).
Übergeben Sie sie erneut an %1, um sie freizustellen, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message>
        <source>Can't finalize shot yet: %1 has not reported the end of this shot's web spin within %2, and may hang.
Wait for the web spin, or finalize the shot without it: the product is then filed without a web spin.</source>
        <translation>Die Aufnahme kann noch nicht abgeschlossen werden: %1 hat das Ende des Web-Spins dieser Aufnahme nicht innerhalb von %2 gemeldet und hängt vielleicht.
Warten Sie auf den Web-Spin, oder schließen Sie die Aufnahme ohne ihn ab: Das Produkt wird dann ohne Web-Spin abgelegt.</translation>
    </message>
    <message>
        <source>Finalize without web spin</source>
        <translation>Ohne Web-Spin abschließen</translation>
    </message>
    <message numerus="yes">
        <source>The camera did not deliver %n of this shot's pictures: it missed a trigger.
The pictures after a missed one may be paired with the wrong position. File the pictures that came, or cancel the shot and shoot it again.</source>
        <translation><numerusform>Die Kamera hat %n Bild dieser Aufnahme nicht geliefert: Sie hat einen Auslöser verpasst.
Die Bilder nach einem verpassten können der falschen Position zugeordnet sein. Schließen Sie die Aufnahme mit den gelieferten Bildern ab, oder brechen Sie die Aufnahme ab und nehmen Sie sie erneut auf.</numerusform><numerusform>Die Kamera hat %n Bilder dieser Aufnahme nicht geliefert: Sie hat Auslöser verpasst.
Die Bilder nach einem verpassten können der falschen Position zugeordnet sein. Schließen Sie die Aufnahme mit den gelieferten Bildern ab, oder brechen Sie die Aufnahme ab und nehmen Sie sie erneut auf.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results of this shot's pictures and were moved to the folder "%2" before its web spin was made: %3.
They are not filed with the shot.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ ist kein Ergebnis der Bilder dieser Aufnahme und wurde in den Ordner „%2“ verschoben, bevor der Web-Spin der Aufnahme erstellt wurde: %3.
Sie wird nicht mit der Aufnahme abgelegt.</numerusform><numerusform>%n Dateien im Ordner „%1“ sind keine Ergebnisse der Bilder dieser Aufnahme und wurden in den Ordner „%2“ verschoben, bevor der Web-Spin der Aufnahme erstellt wurde: %3.
Sie werden nicht mit der Aufnahme abgelegt.</numerusform></translation>
    </message>
    <message>
        <source>The web spin of the 360 part left in the workspace was not finished when the program ended: its export has no index.html.</source>
        <translation>Der Web-Spin des im Arbeitsverzeichnis verbliebenen 360°-Teils war nicht fertig, als das Programm beendet wurde: Seinem Export fehlt die index.html.</translation>
    </message>
    <message>
        <source>It could not be moved out of the folder
%1
Please remove it there before you finalize the shot, or it is filed with the shot.</source>
        <translation>Er konnte nicht aus dem Ordner
%1
verschoben werden. Bitte entfernen Sie ihn dort, bevor Sie die Aufnahme abschließen, sonst wird er mit der Aufnahme abgelegt.</translation>
    </message>
    <message>
        <source>What it had written was moved to
%1
and is not filed with the shot.</source>
        <translation>Was bereits geschrieben war, wurde nach
%1
verschoben und wird nicht mit der Aufnahme abgelegt.</translation>
    </message>
    <message>
        <source>The web spin is made again now.</source>
        <translation>Der Web-Spin wird jetzt neu erstellt.</translation>
    </message>
    <message>
        <source>Please generate the web spin again before you finalize.</source>
        <translation>Bitte erstellen Sie den Web-Spin erneut, bevor Sie abschließen.</translation>
    </message>
    <message>
        <source>Web spin not finished</source>
        <translation>Web-Spin nicht fertig</translation>
    </message>
    <message numerus="yes">
        <source>There is nothing to finalize: the last shot was filed without %n of its pictures, which stay in the folder "%1": %2.
The next shot moves them to the folder "%3"; no shot takes their positions.</source>
        <translation><numerusform>Es gibt nichts abzuschließen: Die letzte Aufnahme wurde ohne %n ihrer Bilder abgelegt, das im Ordner „%1“ bleibt: %2.
Die nächste Aufnahme verschiebt es in den Ordner „%3“; keine Aufnahme nimmt seine Position ein.</numerusform><numerusform>Es gibt nichts abzuschließen: Die letzte Aufnahme wurde ohne %n ihrer Bilder abgelegt, die im Ordner „%1“ bleiben: %2.
Die nächste Aufnahme verschiebt sie in den Ordner „%3“; keine Aufnahme nimmt ihre Positionen ein.</numerusform></translation>
    </message>
    <message>
        <source>Pictures of no shot</source>
        <translation>Bilder keiner Aufnahme</translation>
    </message>
    <message numerus="yes">
        <source>%n pictures came into the camera folder after the last shot had ended: %1.
They belong to no shot and were moved to the folder "%2"; this shot counts only its own pictures.</source>
        <translation><numerusform>%n Bild kam in den Kameraordner, nachdem die letzte Aufnahme geendet hatte: %1.
Es gehört zu keiner Aufnahme und wurde in den Ordner „%2“ verschoben; diese Aufnahme zählt nur ihre eigenen Bilder.</numerusform><numerusform>%n Bilder kamen in den Kameraordner, nachdem die letzte Aufnahme geendet hatte: %1.
Sie gehören zu keiner Aufnahme und wurden in den Ordner „%2“ verschoben; diese Aufnahme zählt nur ihre eigenen Bilder.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The last shot was filed without %n of its pictures: %1.
They were moved to the folder "%2"; no other shot takes their positions.</source>
        <translation><numerusform>Die letzte Aufnahme wurde ohne %n ihrer Bilder abgelegt: %1.
Es wurde in den Ordner „%2“ verschoben; keine andere Aufnahme nimmt seine Position ein.</numerusform><numerusform>Die letzte Aufnahme wurde ohne %n ihrer Bilder abgelegt: %1.
Sie wurden in den Ordner „%2“ verschoben; keine andere Aufnahme nimmt ihre Positionen ein.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures of no shot could not be moved out of the camera folder: %1.
They would be counted with this shot: please cancel it, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n Bild keiner Aufnahme konnte nicht aus dem Kameraordner verschoben werden: %1.
Es würde mit dieser Aufnahme gezählt: Bitte brechen Sie sie ab, entfernen Sie es aus dem Ordner und starten Sie die Aufnahme erneut.</numerusform><numerusform>%n Bilder keiner Aufnahme konnten nicht aus dem Kameraordner verschoben werden: %1.
Sie würden mit dieser Aufnahme gezählt: Bitte brechen Sie sie ab, entfernen Sie sie aus dem Ordner und starten Sie die Aufnahme erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is handed to %3 again and nothing is filed, so that no result goes to another position.
Give each result the name of its position's first camera picture, then try again, or clean up the pictures of the shot and shoot it again.</source>
        <translation><numerusform>Aufnahme kann nicht abgeschlossen werden: Der Ordner „%1“ enthält %2 Ergebnisse von %3 für die %n Position dieser Aufnahme, und sie tragen nicht die Namen ihrer Kamerabilder: Ihre Reihenfolge kann nicht sagen, welcher Position ihr Ergebnis fehlt oder welches Ergebnis ein zweites ist. %3 wird nichts erneut übergeben und nichts wird abgelegt, damit kein Ergebnis an eine andere Position gelangt.
Geben Sie jedem Ergebnis den Namen des ersten Kamerabilds seiner Position und versuchen Sie es dann erneut, oder Sie können die Bilder der Aufnahme aufräumen und sie neu aufnehmen.</numerusform><numerusform>Aufnahme kann nicht abgeschlossen werden: Der Ordner „%1“ enthält %2 Ergebnisse von %3 für die %n Positionen dieser Aufnahme, und sie tragen nicht die Namen ihrer Kamerabilder: Ihre Reihenfolge kann nicht sagen, welcher Position ihr Ergebnis fehlt oder welches Ergebnis ein zweites ist. %3 wird nichts erneut übergeben und nichts wird abgelegt, damit kein Ergebnis an eine andere Position gelangt.
Geben Sie jedem Ergebnis den Namen des ersten Kamerabilds seiner Position und versuchen Sie es dann erneut, oder Sie können die Bilder der Aufnahme aufräumen und sie neu aufnehmen.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are second results of pictures of this shot, beside the result filed: not whole, not named after the pair's first picture, or older: %2.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ ist ein zweites Ergebnis eines Bildes dieser Aufnahme neben dem abgelegten: unvollständig, nicht nach dem ersten Bild des Paares benannt oder älter: %2.</numerusform><numerusform>%n Dateien im Ordner „%1“ sind zweite Ergebnisse von Bildern dieser Aufnahme neben den abgelegten: unvollständig, nicht nach dem ersten Bild des Paares benannt oder älter: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 made results of %n of them from what it could read: %2.
These are no whole products and are not filed with the shot. The shot can be filed without their positions, which stay empty in the project folders while the pictures stay in the folder "%3" and the results are moved to the folder "%4", or the pictures of the shot can be cleaned up.</source>
        <translation><numerusform>%1 hat aus dem, was es lesen konnte, ein Ergebnis von %n davon gemacht: %2.
Es ist kein ganzes Produkt und wird nicht mit der Aufnahme abgelegt. Die Aufnahme kann ohne ihre Position abgelegt werden, die in den Projektordnern leer bleibt, während das Bild im Ordner „%3“ bleibt und das Ergebnis in den Ordner „%4“ verschoben wird, oder die Bilder der Aufnahme können aufgeräumt werden.</numerusform><numerusform>%1 hat aus dem, was es lesen konnte, Ergebnisse von %n davon gemacht: %2.
Sie sind keine ganzen Produkte und werden nicht mit der Aufnahme abgelegt. Die Aufnahme kann ohne ihre Positionen abgelegt werden, die in den Projektordnern leer bleiben, während die Bilder im Ordner „%3“ bleiben und die Ergebnisse in den Ordner „%4“ verschoben werden, oder die Bilder der Aufnahme können aufgeräumt werden.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: Waiting for images from %1.
Please wait for all remaining (%n) images to finish background removal before trying again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Es werden noch Bilder von %1 erwartet.
Bitte warten Sie, bis das restliche (%n) Bild freigestellt ist, und versuchen Sie es dann erneut.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Es werden noch Bilder von %1 erwartet.
Bitte warten Sie, bis alle restlichen (%n) Bilder freigestellt sind, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: Waiting for images.
Please wait for all remaining (%n) images to finish transferring before trying again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Es werden noch Bilder erwartet.
Bitte warten Sie, bis das restliche (%n) Bild übertragen ist, und versuchen Sie es dann erneut.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Es werden noch Bilder erwartet.
Bitte warten Sie, bis alle restlichen (%n) Bilder übertragen sind, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the connection to %1 was lost while %1 runs on, and is being made again.
Please wait for all remaining (%n) images to finish background removal before trying again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Die Verbindung zu %1 ist abgebrochen, während %1 weiterläuft, und wird neu aufgebaut.
Bitte warten Sie, bis das restliche (%n) Bild freigestellt ist, und versuchen Sie es dann erneut.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Die Verbindung zu %1 ist abgebrochen, während %1 weiterläuft, und wird neu aufgebaut.
Bitte warten Sie, bis alle restlichen (%n) Bilder freigestellt sind, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is filed, so that no result goes to another position.
Hand every position to %3 again (the results there now are moved to the folder "%4" as they are), give each result the name of its position's first camera picture, or clean up the pictures of the shot and shoot it again.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Der Ordner „%1“ enthält %2 Ergebnisse von %3 für die %n Position dieser Aufnahme, und sie tragen nicht die Namen ihrer Kamerabilder: Ihre Reihenfolge kann nicht sagen, welcher Position ihr Ergebnis fehlt oder welches Ergebnis ein zweites ist. Nichts wird abgelegt, damit kein Ergebnis an eine andere Position gelangt.
Sie können jede Position erneut an %3 übergeben (die Ergebnisse, die jetzt dort liegen, werden unverändert in den Ordner „%4“ verschoben), jedem Ergebnis den Namen des ersten Kamerabilds seiner Position geben oder die Bilder der Aufnahme aufräumen und sie neu aufnehmen.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Der Ordner „%1“ enthält %2 Ergebnisse von %3 für die %n Positionen dieser Aufnahme, und sie tragen nicht die Namen ihrer Kamerabilder: Ihre Reihenfolge kann nicht sagen, welcher Position ihr Ergebnis fehlt oder welches Ergebnis ein zweites ist. Nichts wird abgelegt, damit kein Ergebnis an eine andere Position gelangt.
Sie können jede Position erneut an %3 übergeben (die Ergebnisse, die jetzt dort liegen, werden unverändert in den Ordner „%4“ verschoben), jedem Ergebnis den Namen des ersten Kamerabilds seiner Position geben oder die Bilder der Aufnahme aufräumen und sie neu aufnehmen.</numerusform></translation>
    </message>
    <message>
        <source>Hand over again</source>
        <translation>Erneut übergeben</translation>
    </message>
    <message>
        <source>Can't hand the positions over again: the folder "%1" could not be moved into the folder "%2".
Please move its files away, then try again.</source>
        <translation>Die Positionen können nicht erneut übergeben werden: Der Ordner „%1“ konnte nicht in den Ordner „%2“ verschoben werden.
Bitte verschieben Sie seine Dateien an einen anderen Ort und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Can't finalize shot yet: its web spin waits until %1 has finished the web spin of a shot that has ended, which it is still making.
Please press Finalize again once it is done, or check %1 and restart it if it hangs.</source>
        <translation>Die Aufnahme kann noch nicht abgeschlossen werden: Ihr Web-Spin wartet, bis %1 den Web-Spin einer beendeten Aufnahme fertiggestellt hat, den es noch erstellt.
Bitte klicken Sie erneut auf „Abschließen“, sobald er fertig ist, oder prüfen Sie %1 und starten Sie es neu, wenn es hängt.</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the camera delivered %1 pictures for the %2 triggers of this shot, and the shot before it still owed %n of its pictures. Which of them came late for the shot before cannot be told: neither the order they came in nor the camera's names tell it. In doubt: %3.
Nothing is filed, so that no picture of another product goes into this one and none of its own to another position: clean up the pictures of this shot and shoot it again, or cancel.</source>
        <translation><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Die Kamera hat %1 Bilder für die %2 Auslösungen dieser Aufnahme geliefert, und von der Aufnahme davor stand noch %n ihrer Bilder aus. Welches davon verspätet für die Aufnahme davor kam, lässt sich nicht sagen: Weder die Reihenfolge, in der sie kamen, noch die Namen der Kamera verraten es. Fragliche Bilder: %3.
Nichts wird abgelegt, damit kein Bild eines anderen Produkts in dieses gelangt und keines seiner eigenen an eine andere Position: Sie können die Bilder dieser Aufnahme aufräumen und sie neu aufnehmen oder abbrechen.</numerusform><numerusform>Die Aufnahme kann nicht abgeschlossen werden: Die Kamera hat %1 Bilder für die %2 Auslösungen dieser Aufnahme geliefert, und von der Aufnahme davor standen noch %n ihrer Bilder aus. Welche davon verspätet für die Aufnahme davor kamen, lässt sich nicht sagen: Weder die Reihenfolge, in der sie kamen, noch die Namen der Kamera verraten es. Fragliche Bilder: %3.
Nichts wird abgelegt, damit kein Bild eines anderen Produkts in dieses gelangt und keines seiner eigenen an eine andere Position: Sie können die Bilder dieser Aufnahme aufräumen und sie neu aufnehmen oder abbrechen.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are named after the second picture of a pair of this shot: made of pictures paired otherwise, they are no results of its positions: %2.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ ist nach dem zweiten Bild eines Paares dieser Aufnahme benannt: Aus anders gepaarten Bildern gemacht, ist sie kein Ergebnis der Positionen der Aufnahme: %2.</numerusform><numerusform>%n Dateien im Ordner „%1“ sind nach dem zweiten Bild eines Paares dieser Aufnahme benannt: Aus anders gepaarten Bildern gemacht, sind sie keine Ergebnisse der Positionen der Aufnahme: %2.</numerusform></translation>
    </message>
    <message>
        <source>%1 ended before it finished this shot's web spin, and the folder "%2" holds nothing of it.</source>
        <translation>%1 wurde beendet, bevor es den Web-Spin dieser Aufnahme fertiggestellt hatte, und der Ordner „%2“ enthält nichts davon.</translation>
    </message>
    <message>
        <source>%1 refused this shot's web-spin export.</source>
        <translation>%1 hat den Web-Spin-Export dieser Aufnahme abgelehnt.</translation>
    </message>
    <message>
        <source>%1 reported this shot's web spin made, but the folder "%2" holds nothing of it.</source>
        <translation>%1 hat den Web-Spin dieser Aufnahme als erstellt gemeldet, doch der Ordner „%2“ enthält nichts davon.</translation>
    </message>
    <message numerus="yes">
        <source>The folder "%1" holds %n files of a web-spin export that did not finish (%2 ended during it, or stopped half way): it has no index.html.</source>
        <translation><numerusform>Der Ordner „%1“ enthält %n Datei eines Web-Spin-Exports, der nicht fertig wurde (%2 wurde währenddessen beendet oder hat auf halbem Weg aufgehört): Ihm fehlt die index.html.</numerusform><numerusform>Der Ordner „%1“ enthält %n Dateien eines Web-Spin-Exports, der nicht fertig wurde (%2 wurde währenddessen beendet oder hat auf halbem Weg aufgehört): Ihm fehlt die index.html.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The folder "%1" holds a web spin that no export of this shot wrote (%n files): the web spin of a shot that ended before, or one written over this shot's.</source>
        <translation><numerusform>Der Ordner „%1“ enthält einen Web-Spin, den kein Export dieser Aufnahme geschrieben hat (%n Datei): den Web-Spin einer zuvor beendeten Aufnahme oder einen, der über den dieser Aufnahme geschrieben wurde.</numerusform><numerusform>Der Ordner „%1“ enthält einen Web-Spin, den kein Export dieser Aufnahme geschrieben hat (%n Dateien): den Web-Spin einer zuvor beendeten Aufnahme oder einen, der über den dieser Aufnahme geschrieben wurde.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The web spin in the folder "%1" holds %n frames, but %2 positions of this shot are filed.</source>
        <translation><numerusform>Der Web-Spin im Ordner „%1“ enthält %n Einzelbild, aber %2 Positionen dieser Aufnahme sind abgelegt.</numerusform><numerusform>Der Web-Spin im Ordner „%1“ enthält %n Einzelbilder, aber %2 Positionen dieser Aufnahme sind abgelegt.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The web spin in the folder "%1" was not made of the %n positions of this shot that are filed.</source>
        <translation><numerusform>Der Web-Spin im Ordner „%1“ wurde nicht aus der %n abgelegten Position dieser Aufnahme erstellt.</numerusform><numerusform>Der Web-Spin im Ordner „%1“ wurde nicht aus den %n abgelegten Positionen dieser Aufnahme erstellt.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>It lacks %n of them, or has them as they were before: %1.</source>
        <translation><numerusform>Ihm fehlt %n davon, oder er enthält sie so, wie sie vorher war: %1.</numerusform><numerusform>Ihm fehlen %n davon, oder er enthält sie so, wie sie vorher waren: %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>It holds %n pictures that are not filed: %1.</source>
        <translation><numerusform>Er enthält %n Bild, das nicht abgelegt ist: %1.</numerusform><numerusform>Er enthält %n Bilder, die nicht abgelegt sind: %1.</numerusform></translation>
    </message>
    <message>
        <source>Make the web spin again, or finalize the shot without a web spin: the product is then filed without one, and what the folder holds is not filed.</source>
        <translation>Erstellen Sie den Web-Spin neu, oder schließen Sie die Aufnahme ohne Web-Spin ab: Das Produkt wird dann ohne Web-Spin abgelegt, und der Inhalt des Ordners wird nicht abgelegt.</translation>
    </message>
    <message>
        <source>Make web spin again</source>
        <translation>Web-Spin neu erstellen</translation>
    </message>
    <message>
        <source>Can't finalize shot yet: what the folder "%1" holds could not be moved into the folder "%2", and the web spin is not made over it.
Please move it out of the folder, then press Finalize again.</source>
        <translation>Die Aufnahme kann noch nicht abgeschlossen werden: Der Inhalt des Ordners „%1“ konnte nicht in den Ordner „%2“ verschoben werden, und der Web-Spin wird nicht darüber erstellt.
Bitte verschieben Sie ihn aus dem Ordner und klicken Sie dann erneut auf „Abschließen“.</translation>
    </message>
    <message numerus="yes">
        <source>%n pictures the camera delivered late for the last shot came among this shot's: %1.
The last shot was filed or ended without them; they belong to no shot and were moved to the folder "%2". This shot counts only its own pictures.</source>
        <translation><numerusform>%n Bild, das die Kamera verspätet für die letzte Aufnahme geliefert hat, kam unter die Bilder dieser Aufnahme: %1.
Die letzte Aufnahme wurde ohne dieses Bild abgelegt oder beendet; es gehört zu keiner Aufnahme und wurde in den Ordner „%2“ verschoben. Diese Aufnahme zählt nur ihre eigenen Bilder.</numerusform><numerusform>%n Bilder, die die Kamera verspätet für die letzte Aufnahme geliefert hat, kamen unter die Bilder dieser Aufnahme: %1.
Die letzte Aufnahme wurde ohne sie abgelegt oder beendet; sie gehören zu keiner Aufnahme und wurden in den Ordner „%2“ verschoben. Diese Aufnahme zählt nur ihre eigenen Bilder.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files came into the folder "%1" while the last shot was filed: %2.
They are no results of any shot and were moved to the folder "%3".</source>
        <translation><numerusform>%n Datei kam in den Ordner „%1“, während die letzte Aufnahme abgelegt wurde: %2.
Sie ist kein Ergebnis einer Aufnahme und wurde in den Ordner „%3“ verschoben.</numerusform><numerusform>%n Dateien kamen in den Ordner „%1“, während die letzte Aufnahme abgelegt wurde: %2.
Sie sind keine Ergebnisse einer Aufnahme und wurden in den Ordner „%3“ verschoben.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files came into the folder "%1" while the last shot was filed and could not be moved out of it: %2.
They are no results of this shot: please cancel it, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n Datei kam in den Ordner „%1“, während die letzte Aufnahme abgelegt wurde, und konnte nicht aus ihm verschoben werden: %2.
Sie ist kein Ergebnis dieser Aufnahme: Bitte brechen Sie die Aufnahme ab, entfernen Sie die Datei aus dem Ordner und starten Sie die Aufnahme erneut.</numerusform><numerusform>%n Dateien kamen in den Ordner „%1“, während die letzte Aufnahme abgelegt wurde, und konnten nicht aus ihm verschoben werden: %2.
Sie sind keine Ergebnisse dieser Aufnahme: Bitte brechen Sie die Aufnahme ab, entfernen Sie die Dateien aus dem Ordner und starten Sie die Aufnahme erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures kept in the camera folder from before this shot have no partner among the pictures kept: %1.
This shot takes its pictures in pairs, and paired with its own they would put every pair one picture off: they were moved to the folder "%2" and take no position of this shot.</source>
        <translation><numerusform>%n Bild, das von vor dieser Aufnahme im Kameraordner behalten wurde, hat unter den behaltenen Bildern keinen Partner: %1.
Diese Aufnahme nimmt ihre Bilder paarweise auf, und mit ihren eigenen gepaart würde es jedes Paar um ein Bild verschieben: Es wurde in den Ordner „%2“ verschoben und nimmt keine Position dieser Aufnahme ein.</numerusform><numerusform>%n Bilder, die von vor dieser Aufnahme im Kameraordner behalten wurden, haben unter den behaltenen Bildern keinen Partner: %1.
Diese Aufnahme nimmt ihre Bilder paarweise auf, und mit ihren eigenen gepaart würden sie jedes Paar um ein Bild verschieben: Sie wurden in den Ordner „%2“ verschoben und nehmen keine Position dieser Aufnahme ein.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures kept in the camera folder from before this shot have no partner and could not be moved out of it: %1.
Paired with this shot's own pictures they would put every pair one picture off: please cancel the shot, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n Bild, das von vor dieser Aufnahme im Kameraordner behalten wurde, hat keinen Partner und konnte nicht aus ihm verschoben werden: %1.
Mit den eigenen Bildern dieser Aufnahme gepaart würde es jedes Paar um ein Bild verschieben: Bitte brechen Sie die Aufnahme ab, entfernen Sie es aus dem Ordner und starten Sie die Aufnahme erneut.</numerusform><numerusform>%n Bilder, die von vor dieser Aufnahme im Kameraordner behalten wurden, haben keinen Partner und konnten nicht aus ihm verschoben werden: %1.
Mit den eigenen Bildern dieser Aufnahme gepaart würden sie jedes Paar um ein Bild verschieben: Bitte brechen Sie die Aufnahme ab, entfernen Sie sie aus dem Ordner und starten Sie die Aufnahme erneut.</numerusform></translation>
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
        <translation>Die Anwendungskonfiguration „%1“ konnte nicht geladen werden. Das Programm wird beendet.</translation>
    </message>
    <message>
        <source>Application configuration "%1" could not be loaded: "%2". Exiting now.</source>
        <translation>Die Anwendungskonfiguration „%1“ konnte nicht geladen werden: „%2“. Das Programm wird beendet.</translation>
    </message>
</context>
<context>
    <name>camera_selector</name>
    <message>
        <source>Select camera.</source>
        <translation>Kamera wählen.</translation>
    </message>
    <message>
        <source>Clear selected camera.</source>
        <translation>Gewählte Kamera entfernen.</translation>
    </message>
    <message>
        <source>Camera mode:</source>
        <translation>Kameramodus:</translation>
    </message>
    <message>
        <source>Tethered</source>
        <translation>Tethering</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Enable Live-View in Standby light scene</source>
        <translation>Live-View in der Lichtszene Standby einschalten</translation>
    </message>
    <message>
        <source>Live-view mode:</source>
        <translation>Live-View-Modus:</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>HDMI</source>
        <translation>HDMI</translation>
    </message>
    <message>
        <source>Live-view overlays</source>
        <translation>Live-View-Overlays</translation>
    </message>
    <message>
        <source>No Camera selected</source>
        <translation>Keine Kamera gewählt</translation>
    </message>
    <message>
        <source>No camreas found</source>
        <translation>Keine Kameras gefunden</translation>
    </message>
    <message>
        <source>No cameras were found on your system. Please make sure they are connected, turned on and drivers installed.</source>
        <translation>Auf Ihrem System wurden keine Kameras gefunden. Bitte stellen Sie sicher, dass sie angeschlossen und eingeschaltet und die Treiber installiert sind.</translation>
    </message>
    <message>
        <source>Select %1</source>
        <translation>%1 wählen</translation>
    </message>
</context>
<context>
    <name>dialog_settings</name>
    <message>
        <source>Select preset or enter name...</source>
        <translation>Voreinstellung wählen oder Namen eingeben...</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Beleuchtung</translation>
    </message>
    <message>
        <source>Backlit</source>
        <translation>Gegenlicht</translation>
    </message>
    <message>
        <source>Secondary
Lighting</source>
        <translation>Sekundäre
Beleuchtung</translation>
    </message>
    <message>
        <source>Secondary
Backlit</source>
        <translation>Sekundäres
Gegenlicht</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Number of photos in Manual Mode</source>
        <translation>Anzahl Fotos im manuellen Modus</translation>
    </message>
    <message>
        <source>Number of photos per batch</source>
        <translation>Anzahl Fotos pro Stapel</translation>
    </message>
    <message>
        <source>Copyright (EXIF)</source>
        <translation>Copyright (EXIF)</translation>
    </message>
    <message>
        <source>Write Project, Product Id, View into EXIF UserComment field</source>
        <translation>Projekt, Produkt-ID und Ansicht in das EXIF-Feld UserComment schreiben</translation>
    </message>
    <message>
        <source>Cleanup: Delete files instead of moving to "Cleanup" folder</source>
        <translation>Aufräumen: Dateien löschen statt in den Ordner „Cleanup“ zu verschieben</translation>
    </message>
    <message>
        <source>Validate VIN checksum</source>
        <translation>FIN-Prüfziffer prüfen</translation>
    </message>
    <message>
        <source>Remove old uploads after</source>
        <translation>Alte Uploads entfernen nach</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tagen</translation>
    </message>
    <message>
        <source>Remove only when disk space is below</source>
        <translation>Nur entfernen bei freiem Speicherplatz unter</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Front GUI Presets</source>
        <translation>Voreinstellungen im Hauptfenster</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Button %1</source>
        <translation>Schaltfläche %1</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Drehteller</translation>
    </message>
    <message>
        <source>Workspace</source>
        <translation>Arbeitsverzeichnis</translation>
    </message>
    <message>
        <source>Select Workspace</source>
        <translation>Arbeitsverzeichnis wählen</translation>
    </message>
    <message>
        <source>Preset %1</source>
        <translation>Voreinstellung %1</translation>
    </message>
    <message>
        <source>Select Preset %1</source>
        <translation>Voreinstellung %1 wählen</translation>
    </message>
    <message>
        <source>Dolmarin/Fendrake Settings File (*.brush);;</source>
        <translation>Dolmarin/Fendrake-Einstellungsdatei (*.brush);;</translation>
    </message>
    <message>
        <source>Dolmarin/Fendrake settings files</source>
        <translation>Dolmarin/Fendrake-Einstellungsdateien</translation>
    </message>
    <message>
        <source>Dolmarin/Fendrake settings files (Detail Mode)</source>
        <translation>Dolmarin/Fendrake-Einstellungsdateien (Detailmodus)</translation>
    </message>
    <message>
        <source>Program not usable</source>
        <translation>Programm nicht verwendbar</translation>
    </message>
    <message>
        <source>'%1' does not exist or is not a program that can be started.
The setting has not been changed.</source>
        <translation>„%1“ existiert nicht oder ist kein startbares Programm.
Die Einstellung wurde nicht geändert.</translation>
    </message>
    <message>
        <source>OV Software Integration</source>
        <translation>Einbindung der OV-Software</translation>
    </message>
    <message>
        <source>Tessaline can work together with other Orvantis software products to enhance your workflow.
Please specify where you have installed the programs and which ones you want to use.</source>
        <translation>Tessaline kann mit anderen Orvantis-Programmen zusammenarbeiten, um Ihren Arbeitsablauf zu verbessern.
Bitte geben Sie an, wo Sie die Programme installiert haben und welche Sie verwenden möchten.</translation>
    </message>
    <message>
        <source>Select Dolmarin executable</source>
        <translation>Dolmarin-Programm wählen</translation>
    </message>
    <message>
        <source>Select Fendrake executable</source>
        <translation>Fendrake-Programm wählen</translation>
    </message>
    <message>
        <source>Start Dolmarin/Fendrake in automatic mode</source>
        <translation>Dolmarin/Fendrake im Automatikmodus starten</translation>
    </message>
    <message>
        <source>Process 360°
Shots With</source>
        <translation>360°-Aufnahmen
verarbeiten mit</translation>
    </message>
    <message>
        <source>Process
Shots With</source>
        <translation>Aufnahmen
verarbeiten mit</translation>
    </message>
    <message>
        <source>Process Detail
Shots With</source>
        <translation>Detailaufnahmen
verarbeiten mit</translation>
    </message>
    <message>
        <source>Select 360 Korvelle executable</source>
        <translation>Programm 360 Korvelle wählen</translation>
    </message>
    <message>
        <source>Automatically start 360 Korvelle before finalizing</source>
        <translation>360 Korvelle vor dem Abschließen automatisch starten</translation>
    </message>
    <message>
        <source>Post-processing method combination not allowed</source>
        <translation>Kombination der Nachbearbeitungsmethoden nicht erlaubt</translation>
    </message>
    <message>
        <source>You can't use DM and FK post-processing at the same time.
360° shot post-processing has been disabled.</source>
        <translation>DM- und FK-Nachbearbeitung können nicht gleichzeitig verwendet werden.
Die Nachbearbeitung der 360°-Aufnahmen wurde ausgeschaltet.</translation>
    </message>
    <message>
        <source>You can't use DM and FK post-processing at the same time.
detail shot post-processing has been disabled.</source>
        <translation>DM- und FK-Nachbearbeitung können nicht gleichzeitig verwendet werden.
Die Nachbearbeitung der Detailaufnahmen wurde ausgeschaltet.</translation>
    </message>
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
        <source>360 Interior</source>
        <translation>360 Innenraum</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Process with Vasquill:</source>
        <translation>Mit Vasquill verarbeiten:</translation>
    </message>
    <message>
        <source>Use manual exposure</source>
        <translation>Manuelle Belichtung verwenden</translation>
    </message>
    <message>
        <source>Exposure Compensation:</source>
        <translation>Belichtungskorrektur:</translation>
    </message>
    <message>
        <source>Shutter Speed:</source>
        <translation>Verschlusszeit:</translation>
    </message>
    <message>
        <source>Use manual white balance</source>
        <translation>Manuellen Weißabgleich verwenden</translation>
    </message>
    <message>
        <source>Process manually taken interior panoramas</source>
        <translation>Manuell aufgenommene Innenraumpanoramen verarbeiten</translation>
    </message>
    <message>
        <source>Rotate panorama by </source>
        <translation>Panorama drehen um </translation>
    </message>
    <message>
        <source>Ricoh Theta</source>
        <translation>Ricoh Theta</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Camera 360</source>
        <translation>360°-Kamera</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Camera Details</source>
        <translation>Detailkamera</translation>
    </message>
    <message>
        <source>Camera 2</source>
        <translation>Kamera 2</translation>
    </message>
    <message>
        <source>Camera Details 2</source>
        <translation>Detailkamera 2</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Show video controls in front UI</source>
        <translation>Videosteuerung im Hauptfenster zeigen</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Dauer (s)</translation>
    </message>
    <message>
        <source>Turn count</source>
        <translation>Anzahl Umdrehungen</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Voreinstellung:</translation>
    </message>
    <message>
        <source>Load Preset</source>
        <translation>Voreinstellung laden</translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation>Voreinstellung speichern</translation>
    </message>
    <message>
        <source>Delete Preset</source>
        <translation>Voreinstellung löschen</translation>
    </message>
    <message>
        <source>No name entered!</source>
        <translation>Kein Name eingegeben!</translation>
    </message>
    <message>
        <source>Please enter a name before saving your preset.</source>
        <translation>Bitte geben Sie einen Namen ein, bevor Sie die Voreinstellung speichern.</translation>
    </message>
    <message>
        <source>Can't save preset!</source>
        <translation>Voreinstellung kann nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>The preset %1 can't be overwritten or modified.
Please choose a different preset name.</source>
        <translation>Die Voreinstellung %1 kann nicht überschrieben oder geändert werden.
Bitte wählen Sie einen anderen Namen für die Voreinstellung.</translation>
    </message>
    <message>
        <source>Invalid preset name</source>
        <translation>Ungültiger Name für die Voreinstellung</translation>
    </message>
    <message>
        <source>A preset name can't begin with a dot and can't contain "..", "/", "\" or control characters.
Please choose a different preset name.</source>
        <translation>Der Name einer Voreinstellung darf nicht mit einem Punkt beginnen und weder „..“, „/“, „\“ noch Steuerzeichen enthalten.
Bitte wählen Sie einen anderen Namen für die Voreinstellung.</translation>
    </message>
    <message>
        <source>Overwrite preset?</source>
        <translation>Voreinstellung überschreiben?</translation>
    </message>
    <message>
        <source>A preset named %1 already exists.</source>
        <translation>Eine Voreinstellung namens %1 existiert bereits.</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Preset not saved</source>
        <translation>Voreinstellung nicht gespeichert</translation>
    </message>
    <message>
        <source>The preset %1 could not be saved in %2.</source>
        <translation>Die Voreinstellung %1 konnte nicht in %2 gespeichert werden.</translation>
    </message>
    <message>
        <source>No preset selected!</source>
        <translation>Keine Voreinstellung gewählt!</translation>
    </message>
    <message>
        <source>Please select a preset to be loaded.</source>
        <translation>Bitte wählen Sie eine Voreinstellung zum Laden.</translation>
    </message>
    <message>
        <source>Invalid preset</source>
        <translation>Ungültige Voreinstellung</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded with this version of Tessaline.</source>
        <translation>Die Voreinstellung „%1“ kann mit dieser Version von Tessaline nicht geladen werden.</translation>
    </message>
    <message>
        <source>Please select a preset to be deleted.</source>
        <translation>Bitte wählen Sie eine Voreinstellung zum Löschen.</translation>
    </message>
    <message>
        <source>Can't delete preset!</source>
        <translation>Voreinstellung kann nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>The preset %1 can't be delted.</source>
        <translation>Die Voreinstellung %1 kann nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>Delete preset?</source>
        <translation>Voreinstellung löschen?</translation>
    </message>
    <message>
        <source>Do you rellay want to delete the preset named %1?</source>
        <translation>Möchten Sie die Voreinstellung %1 wirklich löschen?</translation>
    </message>
    <message>
        <source>Preset not deleted</source>
        <translation>Voreinstellung nicht gelöscht</translation>
    </message>
    <message>
        <source>The preset %1 could not be deleted:
%2</source>
        <translation>Die Voreinstellung %1 konnte nicht gelöscht werden:
%2</translation>
    </message>
    <message>
        <source>Applications (*)</source>
        <translation>Programme (*)</translation>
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
        <translation>Der Name „%2“ (%1) kann nicht als Ordnername verwendet werden: er enthält „%3“.</translation>
    </message>
    <message>
        <source>The %1 "%2" cannot be used as a folder name: it begins with ".".</source>
        <translation>Der Name „%2“ (%1) kann nicht als Ordnername verwendet werden: er beginnt mit „.“.</translation>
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
        <translation>Ein Dateiname mit „0000“ und ein Dateiname mit „9999“ wurden gefunden.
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
    <message>
        <source>No files found</source>
        <translation>Keine Dateien gefunden</translation>
    </message>
    <message>
        <source>There are no files in the 360 Korvelle input folder.
If you have post processing enabled make sure to run the post processing step before starting 360 Korvelle.</source>
        <translation>Der Eingabeordner von 360 Korvelle enthält keine Dateien.
Wenn die Nachbearbeitung eingeschaltet ist, führen Sie sie aus, bevor Sie 360 Korvelle starten.</translation>
    </message>
    <message>
        <source>%1 did not finish</source>
        <translation>%1 wurde nicht fertig</translation>
    </message>
    <message>
        <source>%1 ended or could not be reached before the web-spin export was finished.
Please start the web-spin processing again.</source>
        <translation>%1 wurde beendet oder war nicht erreichbar, bevor der Web-Spin-Export fertig war.
Bitte starten Sie die Web-Spin-Verarbeitung erneut.</translation>
    </message>
    <message>
        <source>Remove existing interior panorama?</source>
        <translation>Vorhandenes Innenraumpanorama entfernen?</translation>
    </message>
    <message>
        <source>You can only shot a single 360° interior panorama at one time.
Delete previous shot and take a new one?</source>
        <translation>Es kann immer nur ein 360°-Innenraumpanorama aufgenommen werden.
Vorherige Aufnahme löschen und eine neue aufnehmen?</translation>
    </message>
    <message>
        <source>Cleaning up failed</source>
        <translation>Aufräumen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not remove previously taken interior panorama image.
Please manually ensure %1 is empty and try again.</source>
        <translation>Das zuvor aufgenommene Innenraumpanorama konnte nicht entfernt werden.
Bitte stellen Sie von Hand sicher, dass %1 leer ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>No image present</source>
        <translation>Kein Bild vorhanden</translation>
    </message>
    <message>
        <source>No images found.
Please put your equirectangular 360° interior panorama image in %1 and try again.</source>
        <translation>Keine Bilder gefunden.
Bitte legen Sie Ihr equirektanguläres 360°-Innenraumpanorama in %1 ab und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Cleaning up generated 360° interior multiresolution tiles failed.
Please manually ensure %1 exists and is empty and try again.</source>
        <translation>Das Aufräumen der erzeugten 360°-Innenraumkacheln in mehreren Auflösungen ist fehlgeschlagen.
Bitte stellen Sie von Hand sicher, dass %1 existiert und leer ist, und versuchen Sie es erneut.</translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation><numerusform>... und %n weitere</numerusform><numerusform>... und %n weitere</numerusform></translation>
    </message>
    <message>
        <source>Metadata missing</source>
        <translation>Metadaten fehlen</translation>
    </message>
    <message>
        <source>Writing the shot's metadata into the pictures...</source>
        <translation>Die Metadaten der Aufnahme werden in die Bilder geschrieben...</translation>
    </message>
    <message>
        <source>Finishing the shot</source>
        <translation>Aufnahme wird fertiggestellt</translation>
    </message>
    <message>
        <source>360° Interior tiles</source>
        <translation>360°-Innenraumkacheln</translation>
    </message>
    <message>
        <source>Finalisation journal damaged</source>
        <translation>Abschlussplan beschädigt</translation>
    </message>
    <message>
        <source>Can't finalize shot</source>
        <translation>Aufnahme kann nicht abgeschlossen werden</translation>
    </message>
    <message>
        <source>Finalisation not started</source>
        <translation>Abschluss nicht begonnen</translation>
    </message>
    <message>
        <source>The plan of the finalisation could not be written to
%1
(%2).

No picture was moved. Please make room on the workspace's disk or make the workspace writable, then finalize again.</source>
        <translation>Der Plan des Abschlusses konnte nicht geschrieben werden nach
%1
(%2).

Kein Bild wurde verschoben. Bitte schaffen Sie Platz auf dem Datenträger des Arbeitsverzeichnisses oder machen Sie das Arbeitsverzeichnis beschreibbar, und schließen Sie dann erneut ab.</translation>
    </message>
    <message>
        <source>Moving the shot's pictures into the project folders...</source>
        <translation>Die Bilder der Aufnahme werden in die Projektordner verschoben...</translation>
    </message>
    <message>
        <source>Completing the interrupted finalisation...</source>
        <translation>Der unterbrochene Abschluss wird nachgeholt...</translation>
    </message>
    <message>
        <source>Saving the plan of the finalisation...</source>
        <translation>Der Plan des Abschlusses wird gespeichert...</translation>
    </message>
    <message>
        <source>The plan of an interrupted finalisation cannot be followed (%1).</source>
        <translation>Der Plan eines unterbrochenen Abschlusses kann nicht befolgt werden (%1).</translation>
    </message>
    <message>
        <source>It was kept as
%1</source>
        <translation>Er wurde aufbewahrt als
%1</translation>
    </message>
    <message>
        <source>Some files could not be moved to the Cleanup directory. Please check the Temp* folders in your workspace and remove the files manually.</source>
        <translation>Einige Dateien konnten nicht in den Aufräumordner „Cleanup“ verschoben werden. Bitte prüfen Sie die Temp*-Ordner in Ihrem Arbeitsverzeichnis und entfernen Sie die Dateien von Hand.</translation>
    </message>
    <message numerus="yes">
        <source>The finalisation of %1 / %2 was interrupted and cannot be completed yet: %n file(s) could not be moved into
%3

Nothing else is finalized or started until they can, so that no picture goes to another product or over a finalised one. Please make sure the folder can be written and its disk has room, then try again.</source>
        <translation><numerusform>Der Abschluss von %1 / %2 wurde unterbrochen und kann noch nicht nachgeholt werden: %n Datei konnte nicht verschoben werden nach
%3

Bis das möglich ist, wird nichts anderes abgeschlossen oder gestartet, damit kein Bild zu einem anderen Produkt oder über ein abgeschlossenes gelangt. Bitte stellen Sie sicher, dass der Ordner beschreibbar ist und sein Datenträger Platz hat, und versuchen Sie es dann erneut.</numerusform><numerusform>Der Abschluss von %1 / %2 wurde unterbrochen und kann noch nicht nachgeholt werden: %n Dateien konnten nicht verschoben werden nach
%3

Bis das möglich ist, wird nichts anderes abgeschlossen oder gestartet, damit kein Bild zu einem anderen Produkt oder über ein abgeschlossenes gelangt. Bitte stellen Sie sicher, dass der Ordner beschreibbar ist und sein Datenträger Platz hat, und versuchen Sie es dann erneut.</numerusform></translation>
    </message>
    <message>
        <source>Metadata still missing</source>
        <translation>Metadaten fehlen noch</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) of the finalised shot %1 / %2 still lack the shot's metadata (user comment and copyright): it could not be written into them yet. If you finalize now, it is not tried again.

Finalize anyway?</source>
        <translation><numerusform>%n Bild der abgeschlossenen Aufnahme %1 / %2 fehlen noch die Metadaten der Aufnahme (Benutzerkommentar und Copyright): Sie konnten noch nicht hineingeschrieben werden. Wenn Sie jetzt abschließen, wird es nicht mehr versucht.

Trotzdem abschließen?</numerusform><numerusform>%n Bildern der abgeschlossenen Aufnahme %1 / %2 fehlen noch die Metadaten der Aufnahme (Benutzerkommentar und Copyright): Sie konnten noch nicht hineingeschrieben werden. Wenn Sie jetzt abschließen, wird es nicht mehr versucht.

Trotzdem abschließen?</numerusform></translation>
    </message>
    <message>
        <source>The folder
%1
is a link to
%2

The shot's pictures are not moved to another place than the workspace. Please make it a folder of its own, then finalize again.</source>
        <translation>Der Ordner
%1
ist ein Verweis auf
%2

Die Bilder der Aufnahme werden an keinen anderen Ort als das Arbeitsverzeichnis verschoben. Bitte machen Sie ihn zu einem eigenen Ordner und schließen Sie dann erneut ab.</translation>
    </message>
    <message>
        <source>Links not finalised</source>
        <translation>Verweise nicht abgeschlossen</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) in the temporary folders are links to files elsewhere, not pictures of the shot. They were not finalised and stay where they are:
%1</source>
        <translation><numerusform>%n Datei in den temporären Ordnern ist ein Verweis auf eine Datei an anderem Ort, kein Bild der Aufnahme. Sie wurde nicht abgeschlossen und bleibt, wo sie ist:
%1</numerusform><numerusform>%n Dateien in den temporären Ordnern sind Verweise auf Dateien an anderem Ort, keine Bilder der Aufnahme. Sie wurden nicht abgeschlossen und bleiben, wo sie sind:
%1</numerusform></translation>
    </message>
    <message>
        <source>%1 is a link to %2</source>
        <translation>%1 ist ein Verweis auf %2</translation>
    </message>
    <message>
        <source>It was finalising %1 / %2. The pictures it had already moved into that product's folders may lack the shot's metadata, are not queued for upload, and the shot is not recorded in the project database.</source>
        <translation>Er galt dem Abschluss von %1 / %2. Den Bildern, die er schon in die Ordner dieses Produkts verschoben hatte, fehlen möglicherweise die Metadaten der Aufnahme, sie stehen nicht zum Hochladen an, und die Aufnahme ist nicht in der Projektdatenbank verzeichnet.</translation>
    </message>
    <message>
        <source>Which product it was finalising cannot be read from it. The pictures it had already moved into a product's folders may lack the shot's metadata, are not queued for upload, and the shot is not recorded in the project database.</source>
        <translation>Für welches Produkt der Abschluss galt, lässt sich nicht aus ihm lesen. Den Bildern, die er schon in die Ordner eines Produkts verschoben hatte, fehlen möglicherweise die Metadaten der Aufnahme, sie stehen nicht zum Hochladen an, und die Aufnahme ist nicht in der Projektdatenbank verzeichnet.</translation>
    </message>
    <message numerus="yes">
        <source>The %n picture(s) it had not moved yet were moved into the workspace's "Cleanup" folder, where nothing is replaced.</source>
        <translation><numerusform>%n Bild, das er noch nicht verschoben hatte, wurde in den Aufräumordner „Cleanup“ des Arbeitsverzeichnisses verschoben, wo nichts ersetzt wird.</numerusform><numerusform>%n Bilder, die er noch nicht verschoben hatte, wurden in den Aufräumordner „Cleanup“ des Arbeitsverzeichnisses verschoben, wo nichts ersetzt wird.</numerusform></translation>
    </message>
    <message>
        <source>No finalised picture was touched.

To finish the shot, check its product's folders, put all of its pictures back into the temporary folders (those in "Cleanup" and those already in the product's folders) and finalize the product again.</source>
        <translation>Kein abgeschlossenes Bild wurde angetastet.

Um die Aufnahme fertigzustellen, prüfen Sie die Ordner ihres Produkts, legen Sie alle ihre Bilder zurück in die temporären Ordner (die im Aufräumordner „Cleanup“ und die schon in den Ordnern des Produkts) und schließen Sie das Produkt erneut ab.</translation>
    </message>
    <message numerus="yes">
        <source>The shot's metadata (user comment and copyright) could not be written into %n picture(s); they were finalised without it.</source>
        <translation><numerusform>Die Metadaten der Aufnahme (Benutzerkommentar und Copyright) konnten nicht in %n Bild geschrieben werden; es wurde ohne sie abgeschlossen.</numerusform><numerusform>Die Metadaten der Aufnahme (Benutzerkommentar und Copyright) konnten nicht in %n Bilder geschrieben werden; sie wurden ohne sie abgeschlossen.</numerusform></translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Grund: %1</translation>
    </message>
    <message>
        <source>It is written into them at the next start or Finalize.</source>
        <translation>Sie werden beim nächsten Start oder Abschließen hineingeschrieben.</translation>
    </message>
    <message>
        <source>it is a link to %1</source>
        <translation>es ist ein Verweis auf %1</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is not there</source>
        <translation>es ist nicht vorhanden</translation>
    </message>
    <message>
        <source>ExifTool's temporary file %1 is in the way</source>
        <translation>Die temporäre Datei %1 von ExifTool steht im Weg</translation>
    </message>
    <message>
        <source>ExifTool did not write it</source>
        <translation>ExifTool hat sie nicht geschrieben</translation>
    </message>
    <message>
        <source>the picture could not be replaced</source>
        <translation>das Bild konnte nicht ersetzt werden</translation>
    </message>
    <message>
        <source>The folder
%1
is a link to
%2
The %3 data behind it was neither finalised nor uploaded; the link stays where it is.</source>
        <translation>Der Ordner
%1
ist ein Verweis auf
%2
Die %3-Daten dahinter wurden weder abgeschlossen noch hochgeladen; der Verweis bleibt, wo er ist.</translation>
    </message>
    <message numerus="yes">
        <source>%n link(s) in the %1 data lead to files elsewhere: they were moved with the data into
%2
but are not uploaded:
%3</source>
        <translation><numerusform>%n Verweis in den %1-Daten führt auf eine Datei an anderem Ort: Er wurde mit den Daten nach
%2
verschoben, wird aber nicht hochgeladen:
%3</numerusform><numerusform>%n Verweise in den %1-Daten führen auf Dateien an anderem Ort: Sie wurden mit den Daten nach
%2
verschoben, werden aber nicht hochgeladen:
%3</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation><numerusform>%n Minute</numerusform><numerusform>%n Minuten</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation><numerusform>%n Sekunde</numerusform><numerusform>%n Sekunden</numerusform></translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation>%1 antwortet nicht</translation>
    </message>
    <message>
        <source>%1 has not reported the end of the web-spin export within %2 and may hang.
Please check %1 and restart it if it hangs. Finalize lets you wait for the web spin or finalize the shot without it.</source>
        <translation>%1 hat das Ende des Web-Spin-Exports nicht innerhalb von %2 gemeldet und hängt vielleicht.
Bitte prüfen Sie %1 und starten Sie es neu, wenn es hängt. Beim Abschließen können Sie auf den Web-Spin warten oder die Aufnahme ohne ihn abschließen.</translation>
    </message>
    <message>
        <source>%1 refused the web-spin export of this shot.
Please check %1, then start the web-spin processing again.</source>
        <translation>%1 hat den Web-Spin-Export dieser Aufnahme abgelehnt.
Bitte prüfen Sie %1 und starten Sie dann die Web-Spin-Verarbeitung erneut.</translation>
    </message>
    <message>
        <source>The web spin of a shot that has ended lies in the folder "%1" and could not be moved into the folder "%2".
This shot's web spin is not made over it: please move what the folder "%1" holds away, then start the web-spin processing again.</source>
        <translation>Der Web-Spin einer beendeten Aufnahme liegt im Ordner „%1“ und konnte nicht in den Ordner „%2“ verschoben werden.
Der Web-Spin dieser Aufnahme wird nicht darüber erstellt: Bitte verschieben Sie den Inhalt des Ordners „%1“ und starten Sie dann die Web-Spin-Verarbeitung erneut.</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation><numerusform>%1 und %n weitere</numerusform><numerusform>%1 und %n weitere</numerusform></translation>
    </message>
    <message>
        <source>Can't start 360 Korvelle processing</source>
        <translation>Verarbeitung mit 360 Korvelle kann nicht gestartet werden</translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results of this shot and could not be moved into the folder "%2": %3.
The web spin is made of every file in that folder, so it is not made now. Please move them out of the folder, then start the web-spin processing again.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ ist kein Ergebnis dieser Aufnahme und konnte nicht in den Ordner „%2“ verschoben werden: %3.
Der Web-Spin wird aus jeder Datei dieses Ordners erstellt und wird deshalb jetzt nicht erstellt. Bitte verschieben Sie sie aus dem Ordner und starten Sie dann die Web-Spin-Verarbeitung erneut.</numerusform><numerusform>%n Dateien im Ordner „%1“ sind keine Ergebnisse dieser Aufnahme und konnten nicht in den Ordner „%2“ verschoben werden: %3.
Der Web-Spin wird aus jeder Datei dieses Ordners erstellt und wird deshalb jetzt nicht erstellt. Bitte verschieben Sie sie aus dem Ordner und starten Sie dann die Web-Spin-Verarbeitung erneut.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results this shot can file: %2.
The web spin is made of every file in that folder, so it is not made now. Press Finalize, which names them and says why, then start the web-spin processing again.</source>
        <translation><numerusform>%n Datei im Ordner „%1“ ist kein Ergebnis, das diese Aufnahme ablegen kann: %2.
Der Web-Spin wird aus jeder Datei dieses Ordners erstellt und wird deshalb jetzt nicht erstellt. Klicken Sie auf Abschließen, das sie nennt und den Grund angibt, und starten Sie dann die Web-Spin-Verarbeitung erneut.</numerusform><numerusform>%n Dateien im Ordner „%1“ sind keine Ergebnisse, die diese Aufnahme ablegen kann: %2.
Der Web-Spin wird aus jeder Datei dieses Ordners erstellt und wird deshalb jetzt nicht erstellt. Klicken Sie auf Abschließen, das sie nennt und den Grund angibt, und starten Sie dann die Web-Spin-Verarbeitung erneut.</numerusform></translation>
    </message>
    <message>
        <source>Web spin set aside</source>
        <translation>Web-Spin beiseitegelegt</translation>
    </message>
    <message>
        <source>%1 finished the web spin of a shot that has ended. It is no web spin of the shot under way and was moved to
%2</source>
        <translation>%1 hat den Web-Spin einer beendeten Aufnahme fertiggestellt. Er ist kein Web-Spin der laufenden Aufnahme und wurde verschoben nach
%2</translation>
    </message>
    <message>
        <source>%1 reported this shot's web spin made, but wrote nothing of it into the folder "%2" (a full disk, or a folder it could not write).
Please check %1 and the disk, then start the web-spin processing again.</source>
        <translation>%1 hat den Web-Spin dieser Aufnahme als erstellt gemeldet, aber nichts davon in den Ordner „%2“ geschrieben (ein voller Datenträger oder ein Ordner, in den es nicht schreiben konnte).
Bitte prüfen Sie %1 und den Datenträger und starten Sie dann die Web-Spin-Verarbeitung erneut.</translation>
    </message>
</context>
<context>
    <name>finalisation_journal</name>
    <message>
        <source>no usable workspace folder is set</source>
        <translation>es ist kein verwendbares Arbeitsverzeichnis eingestellt</translation>
    </message>
    <message>
        <source>it names a shot "%1" that is no folder name</source>
        <translation>er nennt eine Aufnahme „%1“, die kein gültiger Ordnername ist</translation>
    </message>
    <message>
        <source>it moves '%1' to '%2', outside the folders of a shot</source>
        <translation>er verschiebt „%1“ nach „%2“, außerhalb der Ordner einer Aufnahme</translation>
    </message>
    <message>
        <source>it holds a move without its paths</source>
        <translation>er enthält eine Verschiebung ohne ihre Pfade</translation>
    </message>
    <message>
        <source>it holds a move without the identity of its file</source>
        <translation>er enthält eine Verschiebung ohne die Kennung ihrer Datei</translation>
    </message>
    <message>
        <source>it holds a move with an unreadable replaced file</source>
        <translation>er enthält eine Verschiebung mit einer unlesbaren ersetzten Datei</translation>
    </message>
    <message>
        <source>its text is damaged and cannot be read</source>
        <translation>sein Text ist beschädigt und kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>it could not be opened</source>
        <translation>er konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>it does not hold a plan</source>
        <translation>er enthält keinen Plan</translation>
    </message>
    <message>
        <source>it names no known stage</source>
        <translation>er nennt keinen bekannten Schritt</translation>
    </message>
</context>
<context>
    <name>gphoto::camera</name>
    <message>
        <source>Tethering of %1 has ended: a picture could not be written.</source>
        <translation>Das Tethering von %1 wurde beendet: Ein Bild konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Tethering of %1 has ended: the camera is no longer reachable.</source>
        <translation>Das Tethering von %1 wurde beendet: Die Kamera ist nicht mehr erreichbar.</translation>
    </message>
    <message>
        <source>Tethering of %1 keeps failing; it is restarted again and again.</source>
        <translation>Das Tethering von %1 schlägt immer wieder fehl; es wird fortlaufend neu gestartet.</translation>
    </message>
</context>
<context>
    <name>gphoto::liveview_display</name>
    <message>
        <source>Live View</source>
        <translation>Live-View</translation>
    </message>
    <message>
        <source>Live View: %1</source>
        <translation>Live-View: %1</translation>
    </message>
    <message>
        <source>Live View offline</source>
        <translation>Live-View offline</translation>
    </message>
</context>
<context>
    <name>gphoto::liveview_overlay_configuration_item</name>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>No overlay image selected</source>
        <translation>Kein Overlay-Bild gewählt</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Horizontal Line</source>
        <translation>Horizontale Linie</translation>
    </message>
    <message>
        <source>Vertical Line</source>
        <translation>Vertikale Linie</translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation>Fadenkreuz</translation>
    </message>
    <message>
        <source>Image Overlay</source>
        <translation>Bild-Overlay</translation>
    </message>
    <message>
        <source>Opacity: %1%</source>
        <translation>Deckkraft: %1 %</translation>
    </message>
    <message>
        <source>Position %</source>
        <translation>Position %</translation>
    </message>
    <message>
        <source>Position X%</source>
        <translation>Position X %</translation>
    </message>
    <message>
        <source>Position Y%</source>
        <translation>Position Y %</translation>
    </message>
    <message>
        <source>Select overlay image</source>
        <translation>Overlay-Bild wählen</translation>
    </message>
    <message>
        <source>PNG (*.png)</source>
        <translation>PNG (*.png)</translation>
    </message>
    <message>
        <source>Select overlay color</source>
        <translation>Overlay-Farbe wählen</translation>
    </message>
</context>
<context>
    <name>gphoto::liveview_overlay_configurator</name>
    <message>
        <source>Configure live-view overlays</source>
        <translation>Live-View-Overlays einrichten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Do you really want to delete this live-view overlay?</source>
        <translation>Möchten Sie dieses Live-View-Overlay wirklich löschen?</translation>
    </message>
    <message>
        <source>Delete all live-view overlays?</source>
        <translation>Alle Live-View-Overlays löschen?</translation>
    </message>
    <message>
        <source>Do you really want to delete all live-view overlays?</source>
        <translation>Möchten Sie wirklich alle Live-View-Overlays löschen?</translation>
    </message>
</context>
<context>
    <name>guided_tour</name>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Reset assignments</source>
        <translation>Zuordnungen zurücksetzen</translation>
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
Bitte prüfen Sie den Pfad in den Einstellungen.

Aktueller Pfad: </translation>
    </message>
</context>
<context>
    <name>light_controller_vorbelin</name>
    <message>
        <source>The connection to the controller was lost</source>
        <translation>Die Verbindung zum Controller wurde unterbrochen</translation>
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
        <translation>Detailbeleuchtung</translation>
    </message>
    <message>
        <source>Backlit Detail</source>
        <translation>Detail-Gegenlicht</translation>
    </message>
    <message>
        <source>Secondary
Lighting Detail</source>
        <translation>Sekundäre
Detailbeleuchtung</translation>
    </message>
    <message>
        <source>Secondary
Backlit Detail</source>
        <translation>Sekundäres
Detail-Gegenlicht</translation>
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
    <name>ov::application_information_box</name>
    <message>
        <source>Application Information</source>
        <translation>Informationen zur Anwendung</translation>
    </message>
</context>
<context>
    <name>postprocess_selector</name>
    <message>
        <source>Don't process</source>
        <translation>Nicht verarbeiten</translation>
    </message>
    <message>
        <source>Dolmarin (Single Trigger)</source>
        <translation>Dolmarin (einfache Auslösung)</translation>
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
        <translation>360 Korvelle automatisch starten</translation>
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
    <message>
        <source>%1 is already running</source>
        <translation>%1 läuft bereits</translation>
    </message>
    <message>
        <source>%1 is already running on this computer and keeps its projects in
%2

Use the window that is open already, or close it before you start %1 again.</source>
        <translation>%1 läuft bereits auf diesem Computer und führt seine Projekte in
%2

Verwenden Sie das bereits geöffnete Fenster, oder schließen Sie es, bevor Sie %1 erneut starten.</translation>
    </message>
    <message>
        <source>the finished shot "%1"</source>
        <translation>die fertige Aufnahme „%1“</translation>
    </message>
    <message>
        <source>the interior revision %1 of %2</source>
        <translation>die Innenraum-Revision %1 von %2</translation>
    </message>
    <message>
        <source>the exterior revision %1 of %2</source>
        <translation>die Außen-Revision %1 von %2</translation>
    </message>
    <message>
        <source>the upload group of %1</source>
        <translation>die Upload-Gruppe von %1</translation>
    </message>
    <message>
        <source>the upload group %1</source>
        <translation>die Upload-Gruppe %1</translation>
    </message>
</context>
<context>
    <name>ricoh_theta_connector</name>
    <message>
        <source>Error communication with Ricoh Theta %1 Camera.</source>
        <translation>Fehler bei der Kommunikation mit der Kamera Ricoh Theta %1.</translation>
    </message>
    <message>
        <source>Error communicating with Ricoh Theta %1 Camera.

Please check that the camera is on and the WiFi LED is not blinking and try again.</source>
        <translation>Fehler bei der Kommunikation mit der Kamera Ricoh Theta %1.

Bitte prüfen Sie, dass die Kamera eingeschaltet ist und die WLAN-LED nicht blinkt, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Unsupported Ricoh Theta Model</source>
        <translation>Nicht unterstütztes Ricoh-Theta-Modell</translation>
    </message>
    <message>
        <source>You're using a Ricoh Theta %1 which does not work with Tessaline.</source>
        <translation>Sie verwenden eine Ricoh Theta %1, die nicht mit Tessaline funktioniert.</translation>
    </message>
    <message>
        <source>Untested Ricoh Theta Model</source>
        <translation>Nicht getestetes Ricoh-Theta-Modell</translation>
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
    <message>
        <source>The picture from the Ricoh Theta %1 Camera was larger than %2 and was not downloaded: no picture of the camera is that large. It stays on the camera.

Please switch the camera off and on again and try again.</source>
        <translation>Das Bild der Kamera Ricoh Theta %1 war größer als %2 und wurde nicht heruntergeladen: Kein Bild der Kamera ist so groß. Es bleibt auf der Kamera.

Bitte schalten Sie die Kamera aus und wieder ein und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The answer of the Ricoh Theta %1 Camera was larger than %2 and was not read: no answer of the camera is that large.

Please switch the camera off and on again and try again.</source>
        <translation>Die Antwort der Kamera Ricoh Theta %1 war größer als %2 und wurde nicht gelesen: Keine Antwort der Kamera ist so groß.

Bitte schalten Sie die Kamera aus und wieder ein und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The answers of the Ricoh Theta %1 Camera are larger than %2 and are not read: no answer of the camera is that large. The camera stays disconnected until it answers as a camera does.

Please check that the address in the settings is the camera's, and switch the camera off and on again.</source>
        <translation>Die Antworten der Kamera Ricoh Theta %1 sind größer als %2 und werden nicht gelesen: Keine Antwort der Kamera ist so groß. Die Kamera bleibt getrennt, bis sie wie eine Kamera antwortet.

Bitte prüfen Sie, ob die Adresse in den Einstellungen die der Kamera ist, und schalten Sie die Kamera aus und wieder ein.</translation>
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
    <message numerus="yes">
        <source>%n files failed to upload.</source>
        <translation><numerusform>%n Datei konnte nicht hochgeladen werden.</numerusform><numerusform>%n Dateien konnten nicht hochgeladen werden.</numerusform></translation>
    </message>
    <message>
        <source>The answer of the Media Service API was larger than %1 and was not read.</source>
        <translation>Die Antwort der Media-Service-API war größer als %1 und wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>The answer of the storage was larger than %1 and was not read.</source>
        <translation>Die Antwort des Speicherdienstes war größer als %1 und wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>The answer of the storage did not end within %1 s and was given up.</source>
        <translation>Die Antwort des Speicherdienstes endete nicht innerhalb von %1 s und wurde aufgegeben.</translation>
    </message>
    <message>
        <source>The answer of the Media Service API sent no data for %1 s after its head and was given up.</source>
        <translation>Die Antwort der Media-Service-API brachte nach ihren Kopfzeilen %1 s lang keine Daten und wurde aufgegeben.</translation>
    </message>
    <message>
        <source>The answer of the storage sent no data for %1 s after its head and was given up.</source>
        <translation>Die Antwort des Speicherdienstes brachte nach ihren Kopfzeilen %1 s lang keine Daten und wurde aufgegeben.</translation>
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
    <name>tool_wait_notice</name>
    <message>
        <source>Waiting for %1 to answer …
The window takes input again once %1 answers, at the latest after %2 s.</source>
        <translation>Warten auf die Antwort von %1 …
Das Fenster nimmt wieder Eingaben an, sobald %1 antwortet, spätestens nach %2 s.</translation>
    </message>
</context>
<context>
    <name>tour_item</name>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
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
        <translation>Der Drehteller kann im kontinuierlichen Modus höchstens %1 Fotos pro Umdrehung aufnehmen, nicht %2.</translation>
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
        <translation>Drehrichtung des Drehtellers umkehren</translation>
    </message>
    <message>
        <source>Manual Turntable Movement</source>
        <translation>Manuelle Drehtellerbewegung</translation>
    </message>
    <message>
        <source>Buttons 1-4</source>
        <translation>Schaltflächen 1–4</translation>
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
Bitte wenden Sie sich wegen eines Updates an den Lieferanten Ihres Drehtellers.</translation>
    </message>
    <message>
        <source>The connection to the controller was lost</source>
        <translation>Die Verbindung zum Controller wurde unterbrochen</translation>
    </message>
</context>
<context>
    <name>vorbelin::device</name>
    <message>
        <source>Checksum Error</source>
        <translation>Prüfsummenfehler</translation>
    </message>
    <message>
        <source>Unknown Command</source>
        <translation>Unbekannter Befehl</translation>
    </message>
    <message>
        <source>Unknown Subcommand</source>
        <translation>Unbekannter Unterbefehl</translation>
    </message>
    <message>
        <source>Data Error</source>
        <translation>Datenfehler</translation>
    </message>
    <message>
        <source>Other Error</source>
        <translation>Anderer Fehler</translation>
    </message>
    <message>
        <source>Invalid Angle</source>
        <translation>Ungültiger Winkel</translation>
    </message>
    <message>
        <source>Unknown Error (0x%1)</source>
        <translation>Unbekannter Fehler (0x%1)</translation>
    </message>
    <message>
        <source>the controller answered command 0x%1 to command 0x%2</source>
        <translation>der Controller hat auf Befehl 0x%2 mit Befehl 0x%1 geantwortet</translation>
    </message>
    <message>
        <source>%1 (command 0x%2)</source>
        <translation>%1 (Befehl 0x%2)</translation>
    </message>
</context>
</TS>
