<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Monitoring filesystem and controlling hardware</source>
        <translation>Surveillance du système de fichiers et pilotage du matériel</translation>
    </message>
</context>
<context>
    <name>amazon_s3_upload_provider_settings_editor_ts</name>
    <message>
        <source>Upload %1 with prefix</source>
        <translation>Téléverser %1 avec le préfixe</translation>
    </message>
</context>
<context>
    <name>amazon_s3_upload_provider_ts</name>
    <message>
        <source>Originals</source>
        <translation>Originaux</translation>
    </message>
    <message>
        <source>Extracted Originals</source>
        <translation>Originaux détourés</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Détails</translation>
    </message>
    <message>
        <source>Extracted Photos</source>
        <translation>Photos détourées</translation>
    </message>
    <message>
        <source>Extracted Details</source>
        <translation>Détails détourés</translation>
    </message>
    <message>
        <source>360 Korvelle</source>
        <translation>360 Korvelle</translation>
    </message>
    <message>
        <source>360 Interior</source>
        <translation>360 Intérieur</translation>
    </message>
    <message>
        <source>360 Interior Tiles</source>
        <translation>Tuiles 360 Intérieur</translation>
    </message>
</context>
<context>
    <name>application_config</name>
    <message>
        <source>Failed to load application configuration</source>
        <translation>Échec du chargement de la configuration de l'application</translation>
    </message>
    <message>
        <source>Application configuration "%1" could not be loaded. Exiting now.</source>
        <translation>La configuration de l'application « %1 » n'a pas pu être chargée. Fermeture du programme.</translation>
    </message>
    <message>
        <source>Application configuration "%1" could not be loaded: "%2". Exiting now.</source>
        <translation>La configuration de l'application « %1 » n'a pas pu être chargée : « %2 ». Fermeture du programme.</translation>
    </message>
</context>
<context>
    <name>dmx_channel_editor</name>
    <message>
        <source>DMX Channel</source>
        <translation>Canal DMX</translation>
    </message>
</context>
<context>
    <name>file_copier</name>
    <message>
        <source>The %1 cannot be used as a folder name: it contains a control character.</source>
        <translation>Le nom (%1) ne peut pas servir de nom de dossier : il contient un caractère de contrôle.</translation>
    </message>
    <message>
        <source>The %1 "%2" cannot be used as a folder name: it contains "%3".</source>
        <translation>Le nom "%2" (%1) ne peut pas servir de nom de dossier : il contient "%3".</translation>
    </message>
    <message>
        <source>The %1 "%2" cannot be used as a folder name: it begins with ".".</source>
        <translation>Le nom "%2" (%1) ne peut pas servir de nom de dossier : il commence par ".".</translation>
    </message>
    <message>
        <source>project</source>
        <translation>projet</translation>
    </message>
    <message>
        <source>product id</source>
        <translation>identifiant du produit</translation>
    </message>
    <message>
        <source>label</source>
        <translation>libellé</translation>
    </message>
    <message>
        <source>Possible filename overflow detected</source>
        <translation>Débordement possible des noms de fichiers détecté</translation>
    </message>
    <message>
        <source>A filename containing "0000" and a filename contining "9999" were detected.
This could be an indication that some files might not be in the correct order.
The detected filenames are:
%1
%2</source>
        <translation>Un nom de fichier contenant "0000" et un nom de fichier contenant "9999" ont été détectés.
Cela peut indiquer que certains fichiers ne sont pas dans le bon ordre.
Les noms de fichiers détectés sont :
%1
%2</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Originals</source>
        <translation>Originaux</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Détails</translation>
    </message>
    <message>
        <source>Extracted from Background</source>
        <translation>Détourés de l'arrière-plan</translation>
    </message>
    <message>
        <source>Extracted Details</source>
        <translation>Détails détourés</translation>
    </message>
    <message>
        <source>Interior Originals</source>
        <translation>Originaux de l'intérieur</translation>
    </message>
    <message>
        <source>Moving some files failed</source>
        <translation>Le déplacement de certains fichiers a échoué</translation>
    </message>
    <message>
        <source>Some files (%1) could not be moved.

Please make sure they are not currently in use by another application.</source>
        <translation>Certains fichiers (%1) n'ont pas pu être déplacés.

Veuillez vous assurer qu'ils ne sont pas utilisés par une autre application.</translation>
    </message>
    <message>
        <source>Moving %1 data failed</source>
        <translation>Le déplacement des données %1 a échoué</translation>
    </message>
    <message>
        <source>The %1 data could not be moved from
%2
to
%3

Check if the folder is currently opened in a file manager window or is in use by another application.</source>
        <translation>Les données %1 n'ont pas pu être déplacées de
%2
vers
%3

Vérifiez si le dossier est ouvert dans une fenêtre du gestionnaire de fichiers ou utilisé par une autre application.</translation>
    </message>
</context>
<context>
    <name>ipc_wrapper</name>
    <message>
        <source>%1 not found</source>
        <translation>%1 introuvable</translation>
    </message>
    <message>
        <source>The %1 executable could not be found.
Please check the path in the settings dialog.

Current path: </source>
        <translation>Le programme %1 est introuvable.
Veuillez vérifier le chemin dans la boîte de dialogue des paramètres.

Chemin actuel : </translation>
    </message>
</context>
<context>
    <name>light_scene_editor_dmx</name>
    <message>
        <source>Lighting</source>
        <translation>Éclairage</translation>
    </message>
    <message>
        <source>Backlit</source>
        <translation>Rétroéclairage</translation>
    </message>
    <message>
        <source>Standby</source>
        <translation>Veille</translation>
    </message>
    <message>
        <source>Lighting Detail</source>
        <translation>Éclairage détail</translation>
    </message>
    <message>
        <source>Backlit Detail</source>
        <translation>Rétroéclairage détail</translation>
    </message>
    <message>
        <source>Secondary
Lighting Detail</source>
        <translation>Secondaire
Éclairage détail</translation>
    </message>
    <message>
        <source>Secondary
Backlit Detail</source>
        <translation>Secondaire
Rétroéclairage détail</translation>
    </message>
    <message>
        <source>Picture %1</source>
        <translation>Image %1</translation>
    </message>
    <message>
        <source>DMX Channel</source>
        <translation>Canal DMX</translation>
    </message>
    <message>
        <source>Channel %1 is already in the list.</source>
        <translation>Le canal %1 figure déjà dans la liste.</translation>
    </message>
</context>
<context>
    <name>light_scene_editor_vorbelin</name>
    <message>
        <source>Enable laser in Standby scene</source>
        <translation>Activer le laser dans la scène de veille</translation>
    </message>
</context>
<context>
    <name>light_scene_ryx_editor</name>
    <message>
        <source>Picture %1</source>
        <translation>Image %1</translation>
    </message>
    <message>
        <source>Modelling Light</source>
        <translation>Lumière de modelage</translation>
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
        <translation>Inclure dans le préréglage</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>EXIF</source>
        <translation>EXIF</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Workspace directory</source>
        <translation>Dossier de travail</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Plateau tournant</translation>
    </message>
    <message>
        <source>Return to position</source>
        <translation>Retour à la position</translation>
    </message>
    <message>
        <source>Continuous mode</source>
        <translation>Mode continu</translation>
    </message>
    <message>
        <source>Photos per rotation</source>
        <translation>Photos par rotation</translation>
    </message>
    <message>
        <source>Camrea trigger times</source>
        <translation>Temps de déclenchement de l'appareil</translation>
    </message>
    <message>
        <source>Manual movement parameters</source>
        <translation>Paramètres de mouvement manuel</translation>
    </message>
    <message>
        <source>Movement speed</source>
        <translation>Vitesse de mouvement</translation>
    </message>
    <message>
        <source>Movement direction</source>
        <translation>Sens de mouvement</translation>
    </message>
    <message>
        <source>Software Integration</source>
        <translation>Intégration logicielle</translation>
    </message>
    <message>
        <source>Paths to OV Software</source>
        <translation>Chemins vers les logiciels OV</translation>
    </message>
    <message>
        <source>Auto 360 Korvelle</source>
        <translation>360 Korvelle automatique</translation>
    </message>
    <message>
        <source>DM/FK Brush files</source>
        <translation>Fichiers de pinceau DM/FK</translation>
    </message>
    <message>
        <source>Post-processing settings</source>
        <translation>Paramètres de post-traitement</translation>
    </message>
    <message>
        <source>Vasquill post-processing</source>
        <translation>Post-traitement Vasquill</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Appareil photo</translation>
    </message>
    <message>
        <source>Selection and connection</source>
        <translation>Sélection et connexion</translation>
    </message>
    <message>
        <source>Settings for Ricoh Theta</source>
        <translation>Réglages pour Ricoh Theta</translation>
    </message>
    <message>
        <source>Settings for 360° camera</source>
        <translation>Réglages pour l'appareil 360°</translation>
    </message>
    <message>
        <source>Settings for details camera</source>
        <translation>Réglages pour l'appareil de détails</translation>
    </message>
    <message>
        <source>Settings for 2nd details camera</source>
        <translation>Réglages pour le 2e appareil de détails</translation>
    </message>
    <message>
        <source>Live-view overlays</source>
        <translation>Superpositions de la visée en direct</translation>
    </message>
    <message>
        <source>Tarsken Media Service API</source>
        <translation>Tarsken Media Service API</translation>
    </message>
    <message>
        <source>Tarsken API Environment</source>
        <translation>Environnement de l'API Tarsken</translation>
    </message>
    <message>
        <source>Dealer country</source>
        <translation>Pays du concessionnaire</translation>
    </message>
    <message>
        <source>Vorbelin</source>
        <translation>Vorbelin</translation>
    </message>
    <message>
        <source>Connection details</source>
        <translation>Détails de connexion</translation>
    </message>
    <message>
        <source>Brandmoor</source>
        <translation>Brandmoor</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Éclairage</translation>
    </message>
    <message>
        <source>Light scenes</source>
        <translation>Scènes d'éclairage</translation>
    </message>
    <message>
        <source>Interior panorama settings</source>
        <translation>Réglages des panoramas intérieurs</translation>
    </message>
    <message>
        <source>Process manually taken panoramas</source>
        <translation>Traiter les panoramas pris manuellement</translation>
    </message>
    <message>
        <source>Initial view angle</source>
        <translation>Angle de vue initial</translation>
    </message>
    <message>
        <source>Car version</source>
        <translation>Version automobile</translation>
    </message>
    <message>
        <source>VIN Validation</source>
        <translation>Validation du VIN</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Amazon S3</source>
        <translation>Amazon S3</translation>
    </message>
    <message>
        <source>Access data, including the secret key</source>
        <translation>Données d'accès, clé secrète comprise</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Check All</source>
        <translation>Tout cocher</translation>
    </message>
    <message>
        <source>Check None</source>
        <translation>Tout décocher</translation>
    </message>
</context>
<context>
    <name>project_database</name>
    <message>
        <source>Error opening application database</source>
        <translation>Erreur à l'ouverture de la base de données de l'application</translation>
    </message>
    <message>
        <source>Could not open the application database file
%1

%2: %3 (%4)</source>
        <translation>Impossible d'ouvrir le fichier de base de données de l'application
%1

%2 : %3 (%4)</translation>
    </message>
</context>
<context>
    <name>ricoh_theta_connector</name>
    <message>
        <source>Error communication with Ricoh Theta %1 Camera.</source>
        <translation>Erreur de communication avec la caméra Ricoh Theta %1.</translation>
    </message>
    <message>
        <source>Error communicating with Ricoh Theta %1 Camera.

Please check that the camera is on and the WiFi LED is not blinking and try again.</source>
        <translation>Erreur lors de la communication avec la caméra Ricoh Theta %1.

Veuillez vérifier que la caméra est allumée et que la LED WiFi ne clignote pas, puis réessayez.</translation>
    </message>
    <message>
        <source>Unsupported Ricoh Theta Model</source>
        <translation>Modèle Ricoh Theta non pris en charge</translation>
    </message>
    <message>
        <source>You're using a Ricoh Theta %1 which does not work with Tessaline.</source>
        <translation>Vous utilisez une Ricoh Theta %1 qui ne fonctionne pas avec Tessaline.</translation>
    </message>
    <message>
        <source>Untested Ricoh Theta Model</source>
        <translation>Modèle Ricoh Theta non testé</translation>
    </message>
    <message>
        <source>You're using a Ricoh Theta %1 for which compatibility with Tessaline was not tested.
It might not work (correctly).</source>
        <translation>Vous utilisez une Ricoh Theta %1 dont la compatibilité avec Tessaline n'a pas été testée.
Elle pourrait ne pas fonctionner (correctement).</translation>
    </message>
    <message>
        <source>Failed to load image from camera</source>
        <translation>Impossible de charger l'image depuis la caméra</translation>
    </message>
    <message>
        <source>Failed to load image from camera.

Please try again.</source>
        <translation>Impossible de charger l'image depuis la caméra.

Veuillez réessayer.</translation>
    </message>
</context>
<context>
    <name>tarsken_media_service_package</name>
    <message>
        <source>Package contains duplicate filenames.</source>
        <translation>Le paquet contient des noms de fichiers en double.</translation>
    </message>
    <message>
        <source>Package contains file extension not supported by the Media Service API.</source>
        <translation>Le paquet contient une extension de fichier non prise en charge par l'API Media Service.</translation>
    </message>
    <message>
        <source>Unknown error code: %1.</source>
        <translation>Code d'erreur inconnu : %1.</translation>
    </message>
    <message>
        <source>Media Service API username/password invalid.</source>
        <translation>Nom d'utilisateur/mot de passe de l'API Media Service invalide.</translation>
    </message>
    <message>
        <source>Media Service API call unexpectedly failed with code %1.</source>
        <translation>L'appel à l'API Media Service a échoué de manière inattendue avec le code %1.</translation>
    </message>
    <message>
        <source>Number of presigned URLs does not match number of files.</source>
        <translation>Le nombre d'URL présignées ne correspond pas au nombre de fichiers.</translation>
    </message>
    <message>
        <source>%1 files failed to upload.</source>
        <translation>Échec du téléversement de %1 fichiers.</translation>
    </message>
</context>
<context>
    <name>tarsken_media_service_settings_editor</name>
    <message>
        <source>Environment</source>
        <translation>Environnement</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Production</source>
        <translation>Production</translation>
    </message>
    <message>
        <source>Dealer Country</source>
        <translation>Pays du concessionnaire</translation>
    </message>
</context>
<context>
    <name>turntable_carousel</name>
    <message>
        <source>The turntable is not connected, so its position could not be set to 0 degrees.</source>
        <translation>Le plateau tournant n'est pas connecté ; sa position n'a pas pu être mise à 0 degré.</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Plateau tournant</translation>
    </message>
    <message>
        <source>The turntable did not report its new 0 degree position in time.</source>
        <translation>Le plateau tournant n'a pas signalé à temps sa nouvelle position de 0 degré.</translation>
    </message>
    <message>
        <source>The connection to the turntable was lost before it reported its new 0 degree position.</source>
        <translation>La connexion au plateau tournant a été perdue avant qu'il ne signale sa nouvelle position de 0 degré.</translation>
    </message>
    <message>
        <source>The turntable can take at most %1 photos per turn in continuous mode, not %2.</source>
        <translation>En mode continu, le plateau tournant peut prendre au plus %1 photos par tour, et non %2.</translation>
    </message>
</context>
<context>
    <name>turntable_settings_editor_base</name>
    <message>
        <source>Return turntable to position after last photo:</source>
        <translation>Ramener le plateau à la position après la dernière photo :</translation>
    </message>
    <message>
        <source>deg</source>
        <translation>degrés</translation>
    </message>
    <message>
        <source>Don't stop turntable when taking photos</source>
        <translation>Ne pas arrêter le plateau pendant les prises de vue</translation>
    </message>
    <message>
        <source>Shots per 360° rotation</source>
        <translation>Prises par rotation de 360°</translation>
    </message>
    <message>
        <source>ms pause before shot</source>
        <translation>ms de pause avant la prise</translation>
    </message>
    <message>
        <source>ms focus duration</source>
        <translation>ms de mise au point</translation>
    </message>
    <message>
        <source>ms trigger duration</source>
        <translation>ms de déclenchement</translation>
    </message>
    <message>
        <source>ms pause after shot</source>
        <translation>ms de pause après la prise</translation>
    </message>
    <message>
        <source>Invert turntable direction</source>
        <translation>Inverser le sens du plateau</translation>
    </message>
    <message>
        <source>Manual Turntable Movement</source>
        <translation>Mouvement manuel du plateau</translation>
    </message>
    <message>
        <source>Buttons 1-4</source>
        <translation>Boutons 1-4</translation>
    </message>
</context>
<context>
    <name>turntable_settings_editor_carousel</name>
    <message>
        <source>IP Address</source>
        <translation>Adresse IP</translation>
    </message>
    <message>
        <source>% Automatic movement speed</source>
        <translation>% Vitesse du mouvement automatique</translation>
    </message>
    <message>
        <source>% Manual movement speed</source>
        <translation>% Vitesse du mouvement manuel</translation>
    </message>
</context>
<context>
    <name>turntable_settings_editor_vorbelin</name>
    <message>
        <source>Turntable movement speed</source>
        <translation>Vitesse de rotation du plateau</translation>
    </message>
    <message>
        <source>Connect automatically</source>
        <translation>Connexion automatique</translation>
    </message>
    <message>
        <source>Connect to specific address</source>
        <translation>Connexion à une adresse précise</translation>
    </message>
    <message>
        <source>Connect via USB</source>
        <translation>Connexion par USB</translation>
    </message>
    <message>
        <source>Connect via USB (long distance mode)</source>
        <translation>Connexion par USB (mode longue distance)</translation>
    </message>
</context>
<context>
    <name>turntable_vorbelin</name>
    <message>
        <source>Device not supported</source>
        <translation>Appareil non pris en charge</translation>
    </message>
    <message>
        <source>Your turntable firmware version (%1.%2.%3) is not compatible with Tessaline.
Please contact your turntable vendor for upgrade options.</source>
        <translation>La version du micrologiciel de votre plateau tournant (%1.%2.%3) n'est pas compatible avec Tessaline.
Veuillez contacter le fournisseur de votre plateau tournant pour une mise à jour.</translation>
    </message>
</context>
</TS>