<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Monitoring filesystem and controlling hardware</source>
        <translation>Surveillance du système de fichiers et pilotage du matériel</translation>
    </message>
    <message>
        <source>Single Shot</source>
        <translation>Prise de vue simple</translation>
    </message>
    <message>
        <source>Double Shot (Front &amp; Back)</source>
        <translation>Prise de vue double (avant et arrière)</translation>
    </message>
    <message>
        <source>360° Shot</source>
        <translation>Prise de vue 360°</translation>
    </message>
    <message>
        <source>Manual
Mode</source>
        <translation>Mode
manuel</translation>
    </message>
    <message>
        <source>Start
Shooting</source>
        <translation>Démarrer la
prise de vue</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
    <message>
        <source>Clear folder contents</source>
        <translation>Vider le dossier</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Plateau tournant</translation>
    </message>
    <message>
        <source>Trigger 360° camera</source>
        <translation>Déclencher l'appareil photo 360°</translation>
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
        <source>Trigger camera</source>
        <translation>Déclencher l'appareil photo</translation>
    </message>
    <message>
        <source>Trigger details camera</source>
        <translation>Déclencher l'appareil de détails</translation>
    </message>
    <message>
        <source>Trigger 2nd camera</source>
        <translation>Déclencher le 2e appareil photo</translation>
    </message>
    <message>
        <source>Trigger 2nd details camera</source>
        <translation>Déclencher le 2e appareil de détails</translation>
    </message>
    <message>
        <source>Interior</source>
        <translation>Intérieur</translation>
    </message>
    <message>
        <source>Manual Movement</source>
        <translation>Mouvement manuel</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Lumière</translation>
    </message>
    <message>
        <source>Can't stop details mode</source>
        <translation>Impossible de quitter le mode détails</translation>
    </message>
    <message>
        <source>Can't stop details mode: %1 is busy.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible de quitter le mode détails : %1 est occupé.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Can't stop details mode: A camera is busy.
Please wait for pending actions to finish before trying again.</source>
        <translation>Impossible de quitter le mode détails : un appareil photo est occupé.
Veuillez attendre la fin des actions en cours avant de réessayer.</translation>
    </message>
    <message>
        <source>Clean up?</source>
        <translation>Nettoyer ?</translation>
    </message>
    <message>
        <source>Do you really want to clean up all images in the following folders:
%1</source>
        <translation>Voulez-vous vraiment nettoyer toutes les images des dossiers suivants :
%1</translation>
    </message>
    <message>
        <source>Clean up failed</source>
        <translation>Échec du nettoyage</translation>
    </message>
    <message>
        <source>Some files could not be cleaned up from the following folders:
%1
Please check the folders and the workspace's "Cleanup" folder.</source>
        <translation>Certains fichiers des dossiers suivants n'ont pas pu être nettoyés :
%1
Veuillez vérifier ces dossiers et le dossier « Cleanup » du dossier de travail.</translation>
    </message>
    <message>
        <source>360°</source>
        <translation>l'appareil photo 360°</translation>
    </message>
    <message>
        <source>1st</source>
        <translation>le 1er appareil photo</translation>
    </message>
    <message>
        <source>1st Details</source>
        <translation>le 1er appareil de détails</translation>
    </message>
    <message>
        <source>2nd</source>
        <translation>le 2e appareil photo</translation>
    </message>
    <message>
        <source>2nd Details</source>
        <translation>le 2e appareil de détails</translation>
    </message>
    <message>
        <source>Can't take a photo</source>
        <translation>Impossible de prendre une photo</translation>
    </message>
    <message>
        <source>Can't take a photo with the %2 camera: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible de prendre une photo avec %2 : %1 traite des images.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Quick Load Presets</source>
        <translation>Préréglages rapides</translation>
    </message>
    <message>
        <source>Load Preset
%1</source>
        <translation>Charger préréglage
%1</translation>
    </message>
    <message>
        <source>Can't load preset</source>
        <translation>Impossible de charger le préréglage</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded: Preset file isn't readable.</source>
        <translation>Le préréglage « %1 » ne peut pas être chargé : le fichier est illisible.</translation>
    </message>
    <message>
        <source>Invalid preset</source>
        <translation>Préréglage non valide</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded: This preset can't be used with this version of Tessaline.</source>
        <translation>Le préréglage « %1 » ne peut pas être chargé : il ne peut pas être utilisé avec cette version de Tessaline.</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded: The application is busy.
Please try again.</source>
        <translation>Le préréglage « %1 » ne peut pas être chargé : l'application est occupée.
Veuillez réessayer.</translation>
    </message>
    <message>
        <source>Load Preset?</source>
        <translation>Charger le préréglage ?</translation>
    </message>
    <message>
        <source>Do you really want to load the preset '%1'?</source>
        <translation>Voulez-vous vraiment charger le préréglage « %1 » ?</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>No web browser could be opened to show the help.
The help is on the web at:
%1</source>
        <translation>Aucun navigateur web n'a pu être ouvert pour afficher l'aide.
L'aide se trouve sur le web à l'adresse :
%1</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projet</translation>
    </message>
    <message>
        <source>Product ID</source>
        <translation>Référence produit</translation>
    </message>
    <message>
        <source>Dealer ID</source>
        <translation>ID concessionnaire</translation>
    </message>
    <message>
        <source>VIN + EU check digit</source>
        <translation>VIN + chiffre de contrôle UE</translation>
    </message>
    <message>
        <source>VIN</source>
        <translation>VIN</translation>
    </message>
    <message>
        <source>Prepare for next layer</source>
        <translation>Préparer le niveau suivant</translation>
    </message>
    <message>
        <source>Please prepare the object for the next layer of photos</source>
        <translation>Veuillez préparer l'objet pour le niveau de photos suivant</translation>
    </message>
    <message>
        <source> (e.g. open/close the doors)</source>
        <translation> (par ex. ouvrir/fermer les portières)</translation>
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
        <source>Can't complete guided tour</source>
        <translation>Impossible de terminer la visite guidée</translation>
    </message>
    <message>
        <source>Can't complete guided tour: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible de terminer la visite guidée : %1 traite des images.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Label (optional)</source>
        <translation>Libellé (facultatif)</translation>
    </message>
    <message>
        <source>Naming</source>
        <translation>Dénomination</translation>
    </message>
    <message>
        <source>Vertical Layers
(In Korvelle)</source>
        <translation>Niveaux verticaux
(dans Korvelle)</translation>
    </message>
    <message>
        <source>VIN incomplete</source>
        <translation>VIN incomplet</translation>
    </message>
    <message>
        <source>The entered VIN is incomplete.

A VIN consists of exactly 17 characters and an optional separate EU style check digit.</source>
        <translation>Le VIN saisi est incomplet.

Un VIN se compose d'exactement 17 caractères et d'un chiffre de contrôle européen facultatif, saisi à part.</translation>
    </message>
    <message>
        <source>Wrong VIN or check digit</source>
        <translation>VIN ou chiffre de contrôle erroné</translation>
    </message>
    <message>
        <source>The entered VIN and check digit don't match.</source>
        <translation>Le VIN saisi et le chiffre de contrôle ne correspondent pas.</translation>
    </message>
    <message>
        <source>Possibly wrong VIN check digit</source>
        <translation>Chiffre de contrôle du VIN peut-être erroné</translation>
    </message>
    <message>
        <source>You've not entered an EU style check digit and the calculated US style check digit does not match the entered VIN.
The entered VIN might be wrong!

Continue anyway?</source>
        <translation>Vous n'avez pas saisi de chiffre de contrôle européen, et le chiffre de contrôle américain calculé ne correspond pas au VIN saisi.
Le VIN saisi est peut-être erroné !

Continuer quand même ?</translation>
    </message>
    <message>
        <source>Extra Functions</source>
        <translation>Fonctions supplémentaires</translation>
    </message>
    <message>
        <source>Send current shot to VQL</source>
        <translation>Envoyer la prise de vue actuelle à VQL</translation>
    </message>
    <message>
        <source>Send all shots of selected project to VQL</source>
        <translation>Envoyer toutes les prises de vue du projet choisi à VQL</translation>
    </message>
    <message>
        <source>Open application log</source>
        <translation>Ouvrir le journal de l'application</translation>
    </message>
    <message>
        <source>Can't communicate with Vasquill</source>
        <translation>Impossible de communiquer avec Vasquill</translation>
    </message>
    <message>
        <source>Communication with Vasquill failed.
Please check if it's running and try again.</source>
        <translation>La communication avec Vasquill a échoué.
Vérifiez que Vasquill est lancé et réessayez.</translation>
    </message>
    <message>
        <source>Please fill in all required fields</source>
        <translation>Veuillez remplir tous les champs obligatoires</translation>
    </message>
    <message>
        <source>"%1" and "%2" mustn't be empty.
Also make sure you have a workspace directory set.</source>
        <translation>« %1 » et « %2 » ne doivent pas être vides.
Assurez-vous aussi qu'un dossier de travail est défini.</translation>
    </message>
    <message>
        <source>Debug Functions</source>
        <translation>Fonctions de débogage</translation>
    </message>
    <message>
        <source>Rotate by 1.5 turns (450 deg)</source>
        <translation>Tourner de 1,5 tour (450 degrés)</translation>
    </message>
    <message>
        <source>Rotate by -1.5 turns (-450 deg)</source>
        <translation>Tourner de -1,5 tour (-450 degrés)</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Appareil photo</translation>
    </message>
    <message>
        <source>Get 360° camera information</source>
        <translation>Informations de l'appareil photo 360°</translation>
    </message>
    <message>
        <source>Toggle 360° camera live-view</source>
        <translation>Visée en direct de l'appareil photo 360° (marche/arrêt)</translation>
    </message>
    <message>
        <source>Toggle camera presence updates</source>
        <translation>Suivi de la présence des appareils photo (marche/arrêt)</translation>
    </message>
    <message>
        <source>Get 1st camera information</source>
        <translation>Informations du 1er appareil photo</translation>
    </message>
    <message>
        <source>Get 1st details camera information</source>
        <translation>Informations du 1er appareil de détails</translation>
    </message>
    <message>
        <source>Toggle 1st camera live-view</source>
        <translation>Visée en direct du 1er appareil photo (marche/arrêt)</translation>
    </message>
    <message>
        <source>Toggle 1st details camera live-view</source>
        <translation>Visée en direct du 1er appareil de détails (marche/arrêt)</translation>
    </message>
    <message>
        <source>Get 2nd camera information</source>
        <translation>Informations du 2e appareil photo</translation>
    </message>
    <message>
        <source>Get 2nd details camera information</source>
        <translation>Informations du 2e appareil de détails</translation>
    </message>
    <message>
        <source>Toggle 2nd camera live-view</source>
        <translation>Visée en direct du 2e appareil photo (marche/arrêt)</translation>
    </message>
    <message>
        <source>Toggle 2nd details camera live-view</source>
        <translation>Visée en direct du 2e appareil de détails (marche/arrêt)</translation>
    </message>
    <message>
        <source>Toggle video camera recording</source>
        <translation>Enregistrement de la caméra vidéo (marche/arrêt)</translation>
    </message>
    <message>
        <source>Toggle Modbus coil debugging</source>
        <translation>Débogage des bobines Modbus (marche/arrêt)</translation>
    </message>
    <message>
        <source>Modbus delay</source>
        <translation>Délai Modbus</translation>
    </message>
    <message>
        <source>Modbus delay: %1 ms</source>
        <translation>Délai Modbus : %1 ms</translation>
    </message>
    <message>
        <source>Can't abort guided tour</source>
        <translation>Impossible d'abandonner la visite guidée</translation>
    </message>
    <message>
        <source>Can't abort guided tour: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible d'abandonner la visite guidée : %1 traite des images.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Preset %1
not set</source>
        <translation>Préréglage %1
non défini</translation>
    </message>
    <message>
        <source>Apply
%1</source>
        <translation>Appliquer
%1</translation>
    </message>
    <message>
        <source>Preset %1
invalid</source>
        <translation>Préréglage %1
non valide</translation>
    </message>
    <message numerus="yes">
        <source>Record Video:
%n second(s)</source>
        <translation><numerusform>Enregistrer vidéo :
%n seconde</numerusform><numerusform>Enregistrer vidéo :
%n secondes</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Record Video:
%n turn(s)</source>
        <translation><numerusform>Enregistrer vidéo :
%n tour</numerusform><numerusform>Enregistrer vidéo :
%n tours</numerusform></translation>
    </message>
    <message>
        <source>No workspace directory configured</source>
        <translation>Aucun dossier de travail défini</translation>
    </message>
    <message>
        <source>You must configure a worksapce directory for this application to function correctly.
You can configure the workspace directory in the settings dialog.</source>
        <translation>Vous devez définir un dossier de travail pour que l'application fonctionne correctement.
Vous pouvez définir le dossier de travail dans les réglages.</translation>
    </message>
    <message>
        <source>Can't create workspace directory</source>
        <translation>Impossible de créer le dossier de travail</translation>
    </message>
    <message>
        <source>The configured workspace directory '%1' does not exist.
Tessaline tried to create is for you but failed.
Please create it manually or configure a different workspace location.</source>
        <translation>Le dossier de travail défini « %1 » n'existe pas.
Tessaline a essayé de le créer, sans succès.
Veuillez le créer manuellement ou définir un autre dossier de travail.</translation>
    </message>
    <message>
        <source>Automatic mode start failed</source>
        <translation>Échec du démarrage du mode automatique</translation>
    </message>
    <message>
        <source>The automatic start of the %1 automatic mode failed and has been disabled.
Please check the configured paths in the settings dialog.</source>
        <translation>Le démarrage automatique du mode automatique de %1 a échoué et a été désactivé.
Veuillez vérifier les chemins définis dans les réglages.</translation>
    </message>
    <message>
        <source>Can't open settings dialog</source>
        <translation>Impossible d'ouvrir les réglages</translation>
    </message>
    <message>
        <source>Can't open settings dialog: A camera is taking photos.
Please wait for it to finish and try again.</source>
        <translation>Impossible d'ouvrir les réglages : un appareil photo est en train de prendre des photos.
Veuillez attendre qu'il ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Can't open settings dialog: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible d'ouvrir les réglages : %1 traite des images.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Charging</source>
        <translation>En charge</translation>
    </message>
    <message>
        <source>Charged</source>
        <translation>Chargée</translation>
    </message>
    <message>
        <source>Not Charging</source>
        <translation>Pas en charge</translation>
    </message>
    <message>
        <source>Light Controller</source>
        <translation>Contrôleur d'éclairage</translation>
    </message>
    <message>
        <source>Ricoh Theta</source>
        <translation>Ricoh Theta</translation>
    </message>
    <message>
        <source>360° Camera</source>
        <translation>Appareil photo 360°</translation>
    </message>
    <message>
        <source>Camera 1</source>
        <translation>Appareil photo 1</translation>
    </message>
    <message>
        <source>Details Camera 1</source>
        <translation>Appareil de détails 1</translation>
    </message>
    <message>
        <source>Camera 2</source>
        <translation>Appareil photo 2</translation>
    </message>
    <message>
        <source>Details Camera 2</source>
        <translation>Appareil de détails 2</translation>
    </message>
    <message>
        <source>Details Camera</source>
        <translation>Appareil de détails</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <source>(Battery: %1%, %2)</source>
        <translation>(Batterie : %1 %, %2)</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Record Video:
Endless</source>
        <translation>Enregistrer vidéo :
sans fin</translation>
    </message>
    <message>
        <source>Stop Endless
Recording</source>
        <translation>Arrêter la vidéo
sans fin</translation>
    </message>
    <message>
        <source>Stop Timed
Recording</source>
        <translation>Arrêter la vidéo
minutée</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Set Light Scene</source>
        <translation>Régler la scène d'éclairage</translation>
    </message>
    <message>
        <source>Trigger Camera</source>
        <translation>Déclencher l'appareil photo</translation>
    </message>
    <message>
        <source>Set Brush</source>
        <translation>Définir le pinceau</translation>
    </message>
    <message>
        <source>Camera is set to auto-focus mode</source>
        <translation>L'appareil photo est réglé sur la mise au point automatique</translation>
    </message>
    <message>
        <source>Possible causes for this delay:</source>
        <translation>Causes possibles de ce retard :</translation>
    </message>
    <message>
        <source>Waiting for command</source>
        <translation>Commande toujours en cours</translation>
    </message>
    <message>
        <source>Wait</source>
        <translation>Attendre</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Camera without manual focus</source>
        <translation>Appareil photo sans mise au point manuelle</translation>
    </message>
    <message>
        <source>The camera %1 is not configured in manual focus mode.
The configured focus mode is '%2'.
Please note that Tessaline might not be able to properly trigger your camera if it's not set to manual focus.</source>
        <translation>L'appareil photo %1 n'est pas réglé en mise au point manuelle.
Le mode de mise au point réglé est « %2 ».
Notez que Tessaline risque de ne pas pouvoir déclencher correctement votre appareil s'il n'est pas en mise au point manuelle.</translation>
    </message>
    <message>
        <source>Can't start details mode</source>
        <translation>Impossible de démarrer le mode détails</translation>
    </message>
    <message>
        <source>Can't start details mode: %1 is busy.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible de démarrer le mode détails : %1 est occupé.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Can't start details mode: Waiting for images.
Please wait for all remaining (%1) images to finish transferring before trying again.</source>
        <translation>Impossible de démarrer le mode détails : des images sont attendues.
Veuillez attendre la fin du transfert des images restantes (%1) avant de réessayer.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>360° Interior image processing</source>
        <translation>traitement de l'image intérieure 360°</translation>
    </message>
    <message>
        <source>Tiles: starting</source>
        <translation>Tuiles : démarrage</translation>
    </message>
    <message>
        <source>Tiles: %1/%2</source>
        <translation>Tuiles : %1/%2</translation>
    </message>
    <message>
        <source>Communication with Vasquill failed.
Please make sure it's running and try finalizing your shot again
or disable the Vasquill integration in the settings dialog.</source>
        <translation>La communication avec Vasquill a échoué.
Assurez-vous que Vasquill est lancé et finalisez à nouveau la prise de vue
ou désactivez l'intégration de Vasquill dans les réglages.</translation>
    </message>
    <message>
        <source>%1 for %2/%3</source>
        <translation>%1 pour %2/%3</translation>
    </message>
    <message>
        <source>Can't start 360 Korvelle processing</source>
        <translation>Impossible de démarrer le traitement 360 Korvelle</translation>
    </message>
    <message>
        <source>Can't start 360 Korvelle processing.
The following steps need to be completed before 360 Korvelle can be started:
%1
Please complete the steps and start 360 Korvelle processing again.</source>
        <translation>Impossible de démarrer le traitement 360 Korvelle.
Les étapes suivantes doivent être terminées avant de pouvoir démarrer 360 Korvelle :
%1
Veuillez terminer ces étapes et relancer le traitement 360 Korvelle.</translation>
    </message>
    <message>
        <source>Waiting for %1...</source>
        <translation>En attente de %1...</translation>
    </message>
    <message>
        <source>Finalize</source>
        <translation>Finaliser</translation>
    </message>
    <message>
        <source>Can't finalize shot</source>
        <translation>Impossible de finaliser la prise de vue</translation>
    </message>
    <message>
        <source>Can't finalize shot: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible de finaliser la prise de vue : %1 traite des images.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Can't finalize shot: A camera is taking photos.
Please wait for it to finish and try again.</source>
        <translation>Impossible de finaliser la prise de vue : un appareil photo est en train de prendre des photos.
Veuillez attendre qu'il ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Finalize?</source>
        <translation>Finaliser ?</translation>
    </message>
    <message>
        <source>The current shot can't be finalized.
The following steps need to be completed before the shot can be finalized:
%1
Please complete the steps and click the Finalize button again.</source>
        <translation>La prise de vue actuelle ne peut pas être finalisée.
Les étapes suivantes doivent être terminées avant de pouvoir la finaliser :
%1
Veuillez terminer ces étapes et cliquer à nouveau sur le bouton « Finaliser ».</translation>
    </message>
    <message>
        <source>Finalize anyway</source>
        <translation>Finaliser quand même</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Should the processing of the current shot be finalized?</source>
        <translation>Faut-il finaliser le traitement de la prise de vue actuelle ?</translation>
    </message>
    <message>
        <source>Apply
Preset %1</source>
        <translation>Appliquer le
préréglage %1</translation>
    </message>
    <message>
        <source>Background Removal</source>
        <translation>Détourage</translation>
    </message>
    <message>
        <source>360 Background Removal</source>
        <translation>Détourage 360</translation>
    </message>
    <message>
        <source>Detail Background Removal</source>
        <translation>Détourage des détails</translation>
    </message>
    <message>
        <source>Generate
360° HTML</source>
        <translation>Générer le
HTML 360°</translation>
    </message>
    <message>
        <source>&lt;u&gt;Open Folder&lt;/u&gt;</source>
        <translation>&lt;u&gt;Ouvrir le dossier&lt;/u&gt;</translation>
    </message>
    <message>
        <source>Start DM/FK Automatic Mode</source>
        <translation>Démarrer le mode automatique DM/FK</translation>
    </message>
    <message>
        <source>Post-processing not possible</source>
        <translation>Post-traitement impossible</translation>
    </message>
    <message>
        <source>Missing File</source>
        <translation>Fichier manquant</translation>
    </message>
    <message>
        <source>The brush file %1 could not be found.
Please check it exists on the disk and is readable</source>
        <translation>Le fichier de pinceau %1 est introuvable.
Veuillez vérifier qu'il existe sur le disque et qu'il est lisible</translation>
    </message>
    <message>
        <source>Stop DM/FK Automatic Mode</source>
        <translation>Arrêter le mode automatique DM/FK</translation>
    </message>
    <message>
        <source>No turntable</source>
        <translation>Aucun plateau tournant</translation>
    </message>
    <message>
        <source>This shot turns the turntable, but this studio has no turntable.</source>
        <translation>Cette prise de vue fait tourner le plateau tournant, mais ce studio n'en a pas.</translation>
    </message>
    <message>
        <source>Light scene missing</source>
        <translation>Scène d'éclairage manquante</translation>
    </message>
    <message>
        <source>The turntable</source>
        <translation>Le plateau tournant</translation>
    </message>
    <message>
        <source>The light controller</source>
        <translation>Le contrôleur d'éclairage</translation>
    </message>
    <message>
        <source>A device</source>
        <translation>Un périphérique</translation>
    </message>
    <message>
        <source>Device not answering</source>
        <translation>Le périphérique ne répond pas</translation>
    </message>
    <message>
        <source>Can't cancel shot</source>
        <translation>Impossible d'annuler la prise de vue</translation>
    </message>
    <message>
        <source>Can't cancel shot: %1 is busy processing images.
Please wait for %1 to finish and try again.</source>
        <translation>Impossible d'annuler la prise de vue : %1 traite des images.
Veuillez attendre que %1 ait terminé, puis réessayer.</translation>
    </message>
    <message>
        <source>Camera battery warning</source>
        <translation>Avertissement : batterie de l'appareil photo</translation>
    </message>
    <message>
        <source>Your camera %1 only has %2% battery left.
Consider changing the battery or attaching an AC adapter.</source>
        <translation>Il ne reste que %2 % de batterie à votre appareil photo %1.
Pensez à changer la batterie ou à brancher un adaptateur secteur.</translation>
    </message>
    <message>
        <source>Disk space check failed</source>
        <translation>Échec de la vérification de l'espace disque</translation>
    </message>
    <message>
        <source>Tessaline could not check the free disk space on the volume used for your workspace directory.

Please contact </source>
        <translation>Tessaline n'a pas pu vérifier l'espace libre sur le volume de votre dossier de travail.

Veuillez contacter </translation>
    </message>
    <message>
        <source> and include an error description
and a screenshot of this error message.</source>
        <translation> en joignant une description de l'erreur
et une capture d'écran de ce message d'erreur.</translation>
    </message>
    <message>
        <source>Clean up old uploads?</source>
        <translation>Nettoyer les anciens téléversements ?</translation>
    </message>
    <message>
        <source>Delete permanently</source>
        <translation>Supprimer définitivement</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserver</translation>
    </message>
    <message>
        <source>Cleanup needed</source>
        <translation>Nettoyage nécessaire</translation>
    </message>
    <message>
        <source>Clean up and continue</source>
        <translation>Nettoyer et continuer</translation>
    </message>
    <message>
        <source>Continue without cleaning up</source>
        <translation>Continuer sans nettoyer</translation>
    </message>
    <message>
        <source>Cleanup failed</source>
        <translation>Échec du nettoyage</translation>
    </message>
    <message>
        <source>Some files could not be moved to the Cleanup directory. Please check the Temp* folders in your workspace and remove the files manually.</source>
        <translation>Certains fichiers n'ont pas pu être déplacés dans le dossier de nettoyage « Cleanup ». Veuillez vérifier les dossiers Temp* de votre dossier de travail et supprimer les fichiers manuellement.</translation>
    </message>
    <message>
        <source>Shot already exists</source>
        <translation>La prise de vue existe déjà</translation>
    </message>
    <message>
        <source>You already did a shot with this combination of %1, %2 and Label.
Do you want to continue?
Existing images might get overwritten!</source>
        <translation>Une prise de vue avec cette combinaison de %1, %2 et libellé existe déjà.
Voulez-vous continuer ?
Des images existantes risquent d'être écrasées !</translation>
    </message>
    <message>
        <source>Can't take a photo with %1: its tethering has ended, so the picture would stay on the camera.
Please check the camera and connect it again.</source>
        <translation>Impossible de prendre une photo avec %1 : son mode connecté a pris fin, la photo resterait donc sur l'appareil.
Veuillez vérifier l'appareil photo et le reconnecter.</translation>
    </message>
    <message>
        <source>Can't open settings dialog: A shot is running.
Please wait for it to finish (the turntable back in position) or cancel it, and try again.</source>
        <translation>Impossible d'ouvrir les réglages : une prise de vue est en cours.
Veuillez attendre qu'elle soit terminée (le plateau tournant revenu en position) ou l'annuler, puis réessayer.</translation>
    </message>
    <message>
        <source>Camera tethering ended</source>
        <translation>Mode connecté de l'appareil photo terminé</translation>
    </message>
    <message>
        <source>Its pictures no longer reach the workspace, so a shot that waits for them will not complete. Please check the camera (memory card, cable, battery) and connect it again: it is taken up again when it is found.</source>
        <translation>Ses photos n'arrivent plus dans le dossier de travail ; une prise de vue qui les attend ne se terminera donc pas. Veuillez vérifier l'appareil photo (carte mémoire, câble, batterie) et le reconnecter : il sera repris dès qu'il sera détecté.</translation>
    </message>
    <message>
        <source>The finalisation of %1 / %2 was interrupted. It has been completed now.</source>
        <translation>La finalisation de %1 / %2 a été interrompue. Elle est maintenant terminée.</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) moved into the project folders.</source>
        <translation><numerusform>%n photo déplacée dans les dossiers du projet.</numerusform><numerusform>%n photos déplacées dans les dossiers du projet.</numerusform></translation>
    </message>
    <message>
        <source>The shot's uploads have been queued.</source>
        <translation>Les téléversements de la prise de vue ont été mis en file d'attente.</translation>
    </message>
    <message>
        <source>Interrupted finalisation completed</source>
        <translation>Finalisation interrompue terminée</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Project database not updated</source>
        <translation>Base de données des projets non mise à jour</translation>
    </message>
    <message>
        <source>The project database could not be written; the disk may be full.
Not written:
%1</source>
        <translation>La base de données des projets n'a pas pu être écrite ; le disque est peut-être plein.
Non écrit :
%1</translation>
    </message>
    <message>
        <source>Upload queue not saved</source>
        <translation>File de téléversement non enregistrée</translation>
    </message>
    <message>
        <source>Project database is new</source>
        <translation>La base de données des projets est nouvelle</translation>
    </message>
    <message numerus="yes">
        <source>The project database
%1
was created new, but the workspace already holds %n finalised product(s). The earlier database was moved or lost: earlier shots, VIN revisions and upload clean-ups are not known to it.</source>
        <translation><numerusform>La base de données des projets
%1
a été créée à neuf, mais le dossier de travail contient déjà %n produit finalisé. L'ancienne base a été déplacée ou perdue : elle ne connaît ni les prises de vue précédentes, ni les révisions de VIN, ni les nettoyages de téléversements.</numerusform><numerusform>La base de données des projets
%1
a été créée à neuf, mais le dossier de travail contient déjà %n produits finalisés. L'ancienne base a été déplacée ou perdue : elle ne connaît ni les prises de vue précédentes, ni les révisions de VIN, ni les nettoyages de téléversements.</numerusform></translation>
    </message>
    <message>
        <source>Nothing to finalize</source>
        <translation>Rien à finaliser</translation>
    </message>
    <message>
        <source>There is nothing to finalize: no picture of this shot is in the workspace's temporary folders.
Take the pictures first, or cancel the shot.</source>
        <translation>Il n'y a rien à finaliser : aucune photo de cette prise de vue ne se trouve dans les dossiers temporaires du dossier de travail.
Prenez d'abord les photos, ou annulez la prise de vue.</translation>
    </message>
    <message>
        <source>Turntable not back in position</source>
        <translation>Plateau tournant pas revenu en position</translation>
    </message>
    <message>
        <source>no details given</source>
        <translation>aucune précision</translation>
    </message>
    <message>
        <source>Device error</source>
        <translation>Erreur du périphérique</translation>
    </message>
    <message>
        <source>%1 reported an error on its way back to the return position: %2
The pictures taken stay as they are. Please check the device and its connection before the next shot.</source>
        <translation>%1 a signalé une erreur en revenant à la position de retour : %2
Les photos prises restent telles quelles. Veuillez vérifier le périphérique et sa connexion avant la prochaine prise de vue.</translation>
    </message>
    <message>
        <source>%1 reported an error: %2
The shot was cancelled. Please check the device and its connection, then start the shot again.</source>
        <translation>%1 a signalé une erreur : %2
La prise de vue a été annulée. Veuillez vérifier le périphérique et sa connexion, puis relancer la prise de vue.</translation>
    </message>
    <message>
        <source>Nothing to shoot</source>
        <translation>Rien à photographier</translation>
    </message>
    <message>
        <source>There is some data left over from a previous, not yet finalized, processing run:
%1
"Clean up and continue" moves it into the workspace's "Cleanup" folder before the shot starts.
"Continue without cleaning up" keeps it where it is: the new shot counts only its own pictures, but the pictures left over will be part of the new shot's web spin and will be finalized with it.</source>
        <translation>Des données restent d'un traitement précédent, pas encore finalisé :
%1
« Nettoyer et continuer » les déplace dans le dossier « Cleanup » du dossier de travail avant le début de la prise de vue.
« Continuer sans nettoyer » les laisse en place : la nouvelle prise de vue ne compte que ses propres photos, mais les photos restantes feront partie du web-spin de la nouvelle prise de vue et seront finalisées avec elle.</translation>
    </message>
    <message>
        <source>(files other than pictures)</source>
        <translation>(fichiers autres que des photos)</translation>
    </message>
    <message>
        <source>Pictures left over</source>
        <translation>Photos restantes</translation>
    </message>
    <message>
        <source>Exterior spin</source>
        <translation>Spin extérieur</translation>
    </message>
    <message>
        <source>Interior panorama</source>
        <translation>Panorama intérieur</translation>
    </message>
    <message>
        <source>Finalisation journal damaged</source>
        <translation>Plan de finalisation endommagé</translation>
    </message>
    <message>
        <source>Interrupted finalisation not completed</source>
        <translation>Finalisation interrompue non terminée</translation>
    </message>
    <message>
        <source>The finalisation of %1 / %2 was interrupted. Its files are in the project folders, but the upload queue could not save these results of the shot, so they are not queued for upload yet:
%3

They are queued again at the next shot and at Finalize; nothing else is finalized until then. Please make room on the disk of the program's data folder, or make it writable.</source>
        <translation>La finalisation de %1 / %2 a été interrompue. Ses fichiers sont dans les dossiers du projet, mais la file de téléversement n'a pas pu enregistrer ces résultats de la prise de vue ; ils ne sont donc pas encore en attente de téléversement :
%3

Ils seront remis en file d'attente à la prochaine prise de vue et lors de la finalisation ; rien d'autre n'est finalisé d'ici là. Veuillez libérer de la place sur le disque du dossier de données du programme, ou le rendre accessible en écriture.</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) of the shot had left the temporary folders without reaching the project folders; they were not finalised.</source>
        <translation><numerusform>%n photo de la prise de vue a quitté les dossiers temporaires sans atteindre les dossiers du projet ; elle n'a pas été finalisée.</numerusform><numerusform>%n photos de la prise de vue ont quitté les dossiers temporaires sans atteindre les dossiers du projet ; elles n'ont pas été finalisées.</numerusform></translation>
    </message>
    <message>
        <source>Uploads not queued</source>
        <translation>Téléversements non mis en file d'attente</translation>
    </message>
    <message>
        <source>The upload queue could not save these results of the shot, so they are not queued for upload:
%1
The pictures are in the project folders; they are queued again at the next shot or Finalize.</source>
        <translation>La file de téléversement n'a pas pu enregistrer ces résultats de la prise de vue ; ils ne sont donc pas en attente de téléversement :
%1
Les photos sont dans les dossiers du projet ; elles seront remises en file d'attente à la prochaine prise de vue ou lors de la finalisation.</translation>
    </message>
    <message numerus="yes">
        <source>%1 for %2/%3, %n changed file(s)</source>
        <translation><numerusform>%1 pour %2/%3, %n fichier modifié</numerusform><numerusform>%1 pour %2/%3, %n fichiers modifiés</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) got the shot's metadata now.</source>
        <translation><numerusform>%n photo a maintenant reçu les métadonnées de la prise de vue.</numerusform><numerusform>%n photos ont maintenant reçu les métadonnées de la prise de vue.</numerusform></translation>
    </message>
    <message>
        <source>Metadata missing</source>
        <translation>Métadonnées manquantes</translation>
    </message>
    <message>
        <source>The shot was cancelled.</source>
        <translation>La prise de vue a été annulée.</translation>
    </message>
    <message>
        <source>The controller reported an error (%1) and takes no more commands until its connection is opened anew.

Press "Reconnect" to open the connection anew now. With "Not now" the controller stays out of use until Tessaline is restarted.</source>
        <translation>Le contrôleur a signalé une erreur (%1) et n'accepte plus aucune commande tant que sa connexion n'a pas été rouverte.

Cliquez sur « Reconnecter » pour rouvrir la connexion maintenant. Avec « Pas maintenant », le contrôleur reste hors service jusqu'au redémarrage de Tessaline.</translation>
    </message>
    <message>
        <source>Controller stopped</source>
        <translation>Contrôleur arrêté</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnecter</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Pas maintenant</translation>
    </message>
    <message>
        <source>%1 is not ready</source>
        <translation>%1 n'est pas prêt</translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, which does not answer yet: it may still be starting. Pictures taken now would not be freed, and the shot would not be completed.
Please start the shot again once %1 is ready, or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Les photos de cette prise de vue sont détourées par %1, qui ne répond pas encore : il est peut-être encore en cours de démarrage. Les photos prises maintenant ne seraient pas détourées, et la prise de vue ne serait pas terminée.
Veuillez relancer la prise de vue dès que %1 est prêt, ou choisir « Ne pas traiter » dans les réglages pour photographier sans lui.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>the upload state, then what it waits for or why it failed</comment>
        <translation>%1 : %2</translation>
    </message>
    <message numerus="yes">
        <source>Executing a "%1" command took longer than expected. Currently the command has been pending for %n seconds.</source>
        <translation><numerusform>L'exécution de la commande « %1 » prend plus de temps que prévu. La commande est en cours depuis %n seconde.</numerusform><numerusform>L'exécution de la commande « %1 » prend plus de temps que prévu. La commande est en cours depuis %n secondes.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The workspace's temporary folders still hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</source>
        <translation><numerusform>Les dossiers temporaires du dossier de travail contiennent encore %n photo d'une prise de vue qui n'a pas été finalisée :
%1

À la prochaine prise de vue, vous pourrez la nettoyer ou la conserver.</numerusform><numerusform>Les dossiers temporaires du dossier de travail contiennent encore %n photos d'une prise de vue qui n'a pas été finalisée :
%1

À la prochaine prise de vue, vous pourrez les nettoyer ou les conserver.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The camera folder holds %n pictures, but this shot expected %1.
All %n pictures will be moved into the project folders.</source>
        <translation><numerusform>Le dossier de l'appareil photo contient %n photo, mais cette prise de vue en attendait %1.
Elle sera déplacée dans les dossiers du projet.</numerusform><numerusform>Le dossier de l'appareil photo contient %n photos, mais cette prise de vue en attendait %1.
Les %n photos seront toutes déplacées dans les dossiers du projet.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least one image.</source>
        <translation><numerusform>Le post-traitement est impossible : le dossier source (%1) ne contient pas assez d'images pour la méthode choisie.
Le dossier contient %n image, mais la méthode choisie en demande au moins une.</numerusform><numerusform>Le post-traitement est impossible : le dossier source (%1) ne contient pas assez d'images pour la méthode choisie.
Le dossier contient %n images, mais la méthode choisie en demande au moins une.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least %2 images.</source>
        <translation><numerusform>Le post-traitement est impossible : le dossier source (%1) ne contient pas assez d'images pour la méthode choisie.
Le dossier contient %n image, mais la méthode choisie en demande au moins %2.</numerusform><numerusform>Le post-traitement est impossible : le dossier source (%1) ne contient pas assez d'images pour la méthode choisie.
Le dossier contient %n images, mais la méthode choisie en demande au moins %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Clean up old uploads?

There are uploads that can be cleaned up (older than %n days) to recover disk space.</source>
        <translation><numerusform>Nettoyer les anciens téléversements ?

Des téléversements de plus de %n jour peuvent être nettoyés pour libérer de l'espace disque.</numerusform><numerusform>Nettoyer les anciens téléversements ?

Des téléversements de plus de %n jours peuvent être nettoyés pour libérer de l'espace disque.</numerusform></translation>
    </message>
    <message>
        <source>Clean up old uploads?

There are uploads that can be cleaned up (older than %1 days) to recover disk space.</source>
        <translation>Nettoyer les anciens téléversements ?

Des téléversements de plus de %1 jours peuvent être nettoyés pour libérer de l'espace disque.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a temporary folder, then how many pictures it holds</comment>
        <translation>%1 : %2</translation>
    </message>
    <message numerus="yes">
        <source>The workspace's temporary folders hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</source>
        <translation><numerusform>Les dossiers temporaires du dossier de travail contiennent %n photo d'une prise de vue qui n'a pas été finalisée :
%1

À la prochaine prise de vue, vous pourrez la nettoyer ou la conserver.</numerusform><numerusform>Les dossiers temporaires du dossier de travail contiennent %n photos d'une prise de vue qui n'a pas été finalisée :
%1

À la prochaine prise de vue, vous pourrez les nettoyer ou les conserver.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n shots per 360° rotation</source>
        <translation><numerusform>%n prise de vue par rotation de 360°</numerusform><numerusform>%n prises de vue par rotation de 360°</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n photos in manual mode</source>
        <translation><numerusform>%n photo en mode manuel</numerusform><numerusform>%n photos en mode manuel</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot would take no picture (%n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</source>
        <translation><numerusform>Cette prise de vue ne prendrait aucune photo (%n niveau).
Veuillez régler au moins une photo et au moins un niveau dans les réglages, puis relancer la prise de vue.</numerusform><numerusform>Cette prise de vue ne prendrait aucune photo (%n niveaux).
Veuillez régler au moins une photo et au moins un niveau dans les réglages, puis relancer la prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot would take no picture (%1, %n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</source>
        <translation><numerusform>Cette prise de vue ne prendrait aucune photo (%1, %n niveau).
Veuillez régler au moins une photo et au moins un niveau dans les réglages, puis relancer la prise de vue.</numerusform><numerusform>Cette prise de vue ne prendrait aucune photo (%1, %n niveaux).
Veuillez régler au moins une photo et au moins un niveau dans les réglages, puis relancer la prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot needs light scene %1, but only %n light scenes are set up.
Please check the light scenes in the settings.</source>
        <translation><numerusform>Cette prise de vue a besoin de la scène d'éclairage %1, mais seule %n scène d'éclairage est configurée.
Veuillez vérifier les scènes d'éclairage dans les réglages.</numerusform><numerusform>Cette prise de vue a besoin de la scène d'éclairage %1, mais seules %n scènes d'éclairage sont configurées.
Veuillez vérifier les scènes d'éclairage dans les réglages.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The turntable did not reach its return position (%1°) within %n seconds.
The pictures taken stay as they are. Please check the turntable and its connection before the next shot.</source>
        <translation><numerusform>Le plateau tournant n'a pas atteint sa position de retour (%1°) en %n seconde.
Les photos prises restent telles quelles. Veuillez vérifier le plateau tournant et sa connexion avant la prochaine prise de vue.</numerusform><numerusform>Le plateau tournant n'a pas atteint sa position de retour (%1°) en %n secondes.
Les photos prises restent telles quelles. Veuillez vérifier le plateau tournant et sa connexion avant la prochaine prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 did not answer within %n seconds, so the shot was cancelled.
Please check the device and its connection, then start the shot again.</source>
        <translation><numerusform>%1 n'a pas répondu en %n seconde ; la prise de vue a donc été annulée.
Veuillez vérifier le périphérique et sa connexion, puis relancer la prise de vue.</numerusform><numerusform>%1 n'a pas répondu en %n secondes ; la prise de vue a donc été annulée.
Veuillez vérifier le périphérique et sa connexion, puis relancer la prise de vue.</numerusform></translation>
    </message>
    <message>
        <source>unknown cause</source>
        <translation>cause inconnue</translation>
    </message>
    <message>
        <source>Finalisation journal not saved</source>
        <translation>Plan de finalisation non enregistré</translation>
    </message>
    <message>
        <source>The finalisation's journal could not be written to
%1
(%2).

So that no upload is sent twice, these results of the shot are not queued for upload:
%3

The pictures are in the project folders. Please make room on the workspace's disk or make the workspace writable: they are queued at the next shot or Finalize.</source>
        <translation>Le plan de finalisation n'a pas pu être écrit dans
%1
(%2).

Pour qu'aucun téléversement ne soit envoyé deux fois, ces résultats de la prise de vue ne sont pas mis en file d'attente de téléversement :
%3

Les photos sont dans les dossiers du projet. Veuillez libérer de la place sur le disque du dossier de travail ou rendre le dossier de travail accessible en écriture : elles seront mises en file d'attente à la prochaine prise de vue ou lors de la finalisation.</translation>
    </message>
    <message>
        <source>The finalisation of %1 / %2 was interrupted. Its files are in the project folders, but its journal could not be written to
%3
(%4).

So that no upload is sent twice, these results of the shot are not queued for upload yet:
%5

They are queued at the next shot and at Finalize; nothing else is finalized until then. Please make room on the workspace's disk or make the workspace writable.</source>
        <translation>La finalisation de %1 / %2 a été interrompue. Ses fichiers sont dans les dossiers du projet, mais son plan de finalisation n'a pas pu être écrit dans
%3
(%4).

Pour qu'aucun téléversement ne soit envoyé deux fois, ces résultats de la prise de vue ne sont pas encore en attente de téléversement :
%5

Ils seront mis en file d'attente à la prochaine prise de vue et lors de la finalisation ; rien d'autre n'est finalisé d'ici là. Veuillez libérer de la place sur le disque du dossier de travail ou rendre le dossier de travail accessible en écriture.</translation>
    </message>
    <message>
        <source>The finalisation's journal could not be written to
%1
(%2).

It does not show the last steps of the end of the shot %3 / %4: the next shot or Finalize goes over them again. Please make room on the workspace's disk or make the workspace writable.</source>
        <translation>Le plan de finalisation n'a pas pu être écrit dans
%1
(%2).

Il ne montre pas les dernières étapes de la fin de la prise de vue %3 / %4 : la prochaine prise de vue ou la finalisation les reprendra. Veuillez libérer de la place sur le disque du dossier de travail ou rendre le dossier de travail accessible en écriture.</translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation>%1 ne répond pas</translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, which did not answer its last command in time and may hang. Pictures taken now would not be freed, and the shot would not be completed.
Please start the shot again once %1 answers (restart it if it hangs), or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Les photos de cette prise de vue sont détourées par %1, qui n'a pas répondu à temps à sa dernière commande et est peut-être bloqué. Les photos prises maintenant ne seraient pas détourées, et la prise de vue ne serait pas terminée.
Veuillez relancer la prise de vue dès que %1 répond (en le redémarrant s'il est bloqué), ou choisir « Ne pas traiter » dans les réglages pour photographier sans lui.</translation>
    </message>
    <message>
        <source>%1 did not answer a command in time and may hang. The pictures of this shot are not freed from their background while it does not answer, and the shot will not be completed.
Please check %1 and restart it if it hangs, or cancel the shot and choose "Don't process" in the settings to shoot without it.</source>
        <translation>%1 n'a pas répondu à temps à une commande et est peut-être bloqué. Les photos de cette prise de vue ne sont pas détourées tant qu'il ne répond pas, et la prise de vue ne sera pas terminée.
Veuillez vérifier %1 et le redémarrer s'il est bloqué, ou annuler la prise de vue et choisir « Ne pas traiter » dans les réglages pour photographier sans lui.</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left over in the temporary folders are links to files elsewhere:
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes the links out of the temporary folders; the files they lead to stay as they are. "Continue without cleaning up" leaves the links where they are. Please remove by hand those that do not belong there.</source>
        <translation><numerusform>%n fichier restant dans les dossiers temporaires est un lien vers un fichier situé ailleurs :
%1
Un lien n'est jamais finalisé ni téléversé, quel que soit votre choix. « Nettoyer et continuer » retire le lien des dossiers temporaires ; le fichier vers lequel il mène reste tel quel. « Continuer sans nettoyer » laisse le lien où il est. Veuillez le supprimer à la main s'il n'a rien à faire là.</numerusform><numerusform>%n fichiers restants dans les dossiers temporaires sont des liens vers des fichiers situés ailleurs :
%1
Les liens ne sont jamais finalisés ni téléversés, quel que soit votre choix. « Nettoyer et continuer » retire les liens des dossiers temporaires ; les fichiers vers lesquels ils mènent restent tels quels. « Continuer sans nettoyer » laisse les liens où ils sont. Veuillez supprimer à la main ceux qui n'ont rien à faire là.</numerusform></translation>
    </message>
    <message>
        <source>%1: %2 does not answer and may hang.
Please check %2 and restart it if it hangs, then try again.</source>
        <translation>%1 : %2 ne répond pas et est peut-être bloqué.
Veuillez vérifier %2 et le redémarrer s'il est bloqué, puis réessayer.</translation>
    </message>
    <message>
        <source>%1 did not answer a command in time and may hang. The shot is cancelled all the same.
Please check %1 and restart it if it hangs before you start the next shot.</source>
        <translation>%1 n'a pas répondu à temps à une commande et est peut-être bloqué. La prise de vue est annulée malgré tout.
Veuillez vérifier %1 et le redémarrer s'il est bloqué avant de lancer la prise de vue suivante.</translation>
    </message>
    <message numerus="yes">
        <source>%n link(s) left over in the temporary folders lead nowhere (what they name is not there):
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes them out of the temporary folders; "Continue without cleaning up" leaves them where they are.</source>
        <translation><numerusform>%n lien restant dans les dossiers temporaires ne mène nulle part (ce qu'il désigne n'existe pas) :
%1
Un lien n'est jamais finalisé ni téléversé, quel que soit votre choix. « Nettoyer et continuer » le retire des dossiers temporaires ; « Continuer sans nettoyer » le laisse où il est.</numerusform><numerusform>%n liens restants dans les dossiers temporaires ne mènent nulle part (ce qu'ils désignent n'existe pas) :
%1
Les liens ne sont jamais finalisés ni téléversés, quel que soit votre choix. « Nettoyer et continuer » les retire des dossiers temporaires ; « Continuer sans nettoyer » les laisse où ils sont.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Until then, %n upload package(s) of an earlier finalisation of %1 / %2 wait in the upload queue.</source>
        <translation><numerusform>D'ici là, %n paquet de téléversement d'une finalisation antérieure de %1 / %2 attend dans la file de téléversement.</numerusform><numerusform>D'ici là, %n paquets de téléversement d'une finalisation antérieure de %1 / %2 attendent dans la file de téléversement.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 does not run, and %n images of this shot are not freed from their background.
Start %1 to free them, then try again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : %1 ne fonctionne pas, et %n image de cette prise de vue n'est pas détourée.
Démarrez %1 pour la détourer, puis réessayez.</numerusform><numerusform>Impossible de finaliser la prise de vue : %1 ne fonctionne pas, et %n images de cette prise de vue ne sont pas détourées.
Démarrez %1 pour les détourer, puis réessayez.</numerusform></translation>
    </message>
    <message>
        <source>Start %1</source>
        <translation>Démarrer %1</translation>
    </message>
    <message>
        <source>%1 has ended</source>
        <translation>%1 s'est arrêté</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images of this shot are not freed from their background.
Please free them in %1, then try again, or cancel the shot.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n image de cette prise de vue n'est pas détourée.
Veuillez la détourer dans %1, puis réessayer, ou annuler la prise de vue.</numerusform><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n images de cette prise de vue ne sont pas détourées.
Veuillez les détourer dans %1, puis réessayer, ou annuler la prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now and is handed them; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>%1 ne fonctionne pas, et %n image de la prise de vue en cours n'est pas encore détourée. %1 est redémarré maintenant et elle lui est remise ; une fois qu'elle sera détourée, la prise de vue sera terminée et pourra être finalisée.
Ce lancement n'est pas effectué : la prise de vue en cours garde ses photos.</numerusform><numerusform>%1 ne fonctionne pas, et %n images de la prise de vue en cours ne sont pas encore détourées. %1 est redémarré maintenant et elles lui sont remises ; une fois qu'elles seront détourées, la prise de vue sera terminée et pourra être finalisée.
Ce lancement n'est pas effectué : la prise de vue en cours garde ses photos.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now: please free them with it; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>%1 ne fonctionne pas, et %n image de la prise de vue en cours n'est pas encore détourée. %1 est redémarré maintenant : veuillez la détourer avec lui ; une fois qu'elle sera détourée, la prise de vue sera terminée et pourra être finalisée.
Ce lancement n'est pas effectué : la prise de vue en cours garde ses photos.</numerusform><numerusform>%1 ne fonctionne pas, et %n images de la prise de vue en cours ne sont pas encore détourées. %1 est redémarré maintenant : veuillez les détourer avec lui ; une fois qu'elles seront détourées, la prise de vue sera terminée et pourra être finalisée.
Ce lancement n'est pas effectué : la prise de vue en cours garde ses photos.</numerusform></translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, which ended while the shot was being started. It is started again now. Pictures taken before it runs would not be freed, and the shot would not be completed.
Please start the shot again once %1 is ready, or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Les photos de cette prise de vue sont détourées par %1, qui s'est arrêté pendant le lancement de la prise de vue. Il est redémarré maintenant. Les photos prises avant qu'il ne fonctionne ne seraient pas détourées, et la prise de vue ne serait pas terminée.
Veuillez relancer la prise de vue dès que %1 est prêt, ou choisir « Ne pas traiter » dans les réglages pour photographier sans lui.</translation>
    </message>
    <message numerus="yes">
        <source>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again, which is handed the pictures it has not freed; the shot can be finalized once they are freed.</source>
        <translation><numerusform>%1 s'est arrêté avant d'avoir détouré les photos de cette prise de vue : %n image n'est pas encore détourée.
Une fois les photos de la prise de vue prises, appuyez sur « Finaliser » : cela redémarre %1, auquel la photo qu'il n'a pas détourée est remise ; la prise de vue pourra être finalisée une fois qu'elle sera détourée.</numerusform><numerusform>%1 s'est arrêté avant d'avoir détouré les photos de cette prise de vue : %n images ne sont pas encore détourées.
Une fois les photos de la prise de vue prises, appuyez sur « Finaliser » : cela redémarre %1, auquel les photos qu'il n'a pas détourées sont remises ; la prise de vue pourra être finalisée une fois qu'elles seront détourées.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again; then free the remaining pictures with it.</source>
        <translation><numerusform>%1 s'est arrêté avant d'avoir détouré les photos de cette prise de vue : %n image n'est pas encore détourée.
Une fois les photos de la prise de vue prises, appuyez sur « Finaliser » : cela redémarre %1 ; détourez ensuite avec lui la photo restante.</numerusform><numerusform>%1 s'est arrêté avant d'avoir détouré les photos de cette prise de vue : %n images ne sont pas encore détourées.
Une fois les photos de la prise de vue prises, appuyez sur « Finaliser » : cela redémarre %1 ; détourez ensuite avec lui les photos restantes.</numerusform></translation>
    </message>
    <message>
        <source>Can't finalize shot yet: all images of this shot are freed from their background now, and its web spin is being made.
Please press Finalize again once it is done.</source>
        <translation>Impossible de finaliser la prise de vue pour l'instant : toutes les images de cette prise de vue sont maintenant détourées, et son web-spin est en cours de création.
Veuillez cliquer de nouveau sur « Finaliser » une fois qu'il est terminé.</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: in its automatic mode it took them as images it had seen before.
Hand them to %1 to free them, then try again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n image n'est pas détourée : en mode automatique, il l'a prise pour une image déjà vue.
Remettez-la à %1 pour qu'il la détoure, puis réessayez.</numerusform><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n images ne sont pas détourées : en mode automatique, il les a prises pour des images déjà vues.
Remettez-les à %1 pour qu'il les détoure, puis réessayez.</numerusform></translation>
    </message>
    <message>
        <source>Hand over to %1</source>
        <translation>Remettre à %1</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images of this shot that it was handed are still not freed from their background.
Please free them in %1, then try again, or cancel the shot.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n image de cette prise de vue qui lui a été remise n'est toujours pas détourée.
Veuillez la détourer dans %1, puis réessayer, ou annuler la prise de vue.</numerusform><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n images de cette prise de vue qui lui ont été remises ne sont toujours pas détourées.
Veuillez les détourer dans %1, puis réessayer, ou annuler la prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The connection to %1 was lost while %1 runs on, and %n images of the shot under way are not freed from their background yet. The connection is being made again; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>La connexion à %1 a été perdue alors que %1 continue de fonctionner, et %n image de la prise de vue en cours n'est pas encore détourée. La connexion est en cours de rétablissement ; une fois l'image détourée, la prise de vue sera terminée et pourra être finalisée.
Ce lancement n'est pas effectué : la prise de vue en cours garde ses photos.</numerusform><numerusform>La connexion à %1 a été perdue alors que %1 continue de fonctionner, et %n images de la prise de vue en cours ne sont pas encore détourées. La connexion est en cours de rétablissement ; une fois les images détourées, la prise de vue sera terminée et pourra être finalisée.
Ce lancement n'est pas effectué : la prise de vue en cours garde ses photos.</numerusform></translation>
    </message>
    <message>
        <source>The pictures of this shot are freed from their background by %1, whose connection was lost. %1 runs on, and the connection is being made again. Pictures taken before it is connected again would not be freed, and the shot would not be completed.
Please start the shot again once %1 is ready, or choose "Don't process" in the settings to shoot without it.</source>
        <translation>Les photos de cette prise de vue sont détourées par %1, dont la connexion a été perdue. %1 continue de fonctionner, et la connexion est en cours de rétablissement. Les photos prises avant que la connexion soit rétablie ne seraient pas détourées, et la prise de vue ne serait pas terminée.
Veuillez relancer la prise de vue dès que %1 est prêt, ou choisir « Ne pas traiter » dans les réglages pour photographier sans lui.</translation>
    </message>
    <message numerus="yes">
        <source>These images were left over in the camera folder from an earlier shot that was not finalized.</source>
        <translation><numerusform>Cette image est restée dans le dossier de l'appareil photo, d'une prise de vue précédente qui n'a pas été finalisée.</numerusform><numerusform>Ces images sont restées dans le dossier de l'appareil photo, d'une prise de vue précédente qui n'a pas été finalisée.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n of these images were left over in the camera folder from an earlier shot that was not finalized.</source>
        <translation><numerusform>%n de ces images est restée dans le dossier de l'appareil photo, d'une prise de vue précédente qui n'a pas été finalisée.</numerusform><numerusform>%n de ces images sont restées dans le dossier de l'appareil photo, d'une prise de vue précédente qui n'a pas été finalisée.</numerusform></translation>
    </message>
    <message>
        <source>Can't finalize shot yet: its web spin is being made.
Please press Finalize again once it is done.</source>
        <translation>Impossible de finaliser la prise de vue pour l'instant : son web-spin est en cours de création.
Veuillez cliquer de nouveau sur « Finaliser » une fois qu'il est terminé.</translation>
    </message>
    <message numerus="yes">
        <source>The connection could not be made again within %n seconds, although %1 runs on: it may hang. It is being tried again now; if it does not come back, please restart %1.</source>
        <translation><numerusform>La connexion n'a pas pu être rétablie en %n seconde, bien que %1 continue de fonctionner : il est peut-être bloqué. Elle est de nouveau tentée maintenant ; si elle ne revient pas, veuillez redémarrer %1.</numerusform><numerusform>La connexion n'a pas pu être rétablie en %n secondes, bien que %1 continue de fonctionner : il est peut-être bloqué. Elle est de nouveau tentée maintenant ; si elle ne revient pas, veuillez redémarrer %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: their results cannot be written into the folder "%2" (%3).
Make room on its disk or make the folder writable, then hand them to %1 again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n image n'est pas détourée : son résultat ne peut pas être écrit dans le dossier « %2 » (%3).
Libérez de la place sur son disque ou rendez le dossier accessible en écriture, puis remettez cette photo à %1.</numerusform><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n images ne sont pas détourées : leurs résultats ne peuvent pas être écrits dans le dossier « %2 » (%3).
Libérez de la place sur son disque ou rendez le dossier accessible en écriture, puis remettez ces photos à %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: the results %2 are not whole pictures.
Hand them to %1 again to free them, then try again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n image n'est pas détourée : le résultat %2 n'est pas une photo complète.
Remettez-la à %1 pour la détourer, puis réessayez.</numerusform><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n images ne sont pas détourées : les résultats %2 ne sont pas des photos complètes.
Remettez-les à %1 pour les détourer, puis réessayez.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" carry the name of no picture of this shot: %2.</source>
        <translation><numerusform>%n fichier du dossier « %1 » ne porte le nom d'aucune photo de cette prise de vue : %2.</numerusform><numerusform>%n fichiers du dossier « %1 » ne portent le nom d'aucune photo de cette prise de vue : %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are copies of camera pictures of this shot, not their results: %2.</source>
        <translation><numerusform>%n fichier du dossier « %1 » est la copie d'une photo de l'appareil de cette prise de vue, pas son résultat : %2.</numerusform><numerusform>%n fichiers du dossier « %1 » sont des copies de photos de l'appareil de cette prise de vue, pas leurs résultats : %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" were there before the pictures of this shot were taken: %2.</source>
        <translation><numerusform>%n fichier du dossier « %1 » s'y trouvait avant que les photos de cette prise de vue soient prises : %2.</numerusform><numerusform>%n fichiers du dossier « %1 » s'y trouvaient avant que les photos de cette prise de vue soient prises : %2.</numerusform></translation>
    </message>
    <message>
        <source>They are not filed with the shot and stay in the folder.</source>
        <translation>Ils ne sont pas classés avec la prise de vue et restent dans le dossier.</translation>
    </message>
    <message numerus="yes">
        <source>%n results of detail pictures in the folder "%1" are not whole pictures: %2.</source>
        <translation><numerusform>%n résultat d'une photo de détail du dossier « %1 » n'est pas une image complète : %2.</numerusform><numerusform>%n résultats de photos de détail du dossier « %1 » ne sont pas des images complètes : %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n camera pictures of this shot are empty or cut short: %1.</source>
        <translation><numerusform>%n photo de l'appareil de cette prise de vue est vide ou tronquée : %1.</numerusform><numerusform>%n photos de l'appareil de cette prise de vue sont vides ou tronquées : %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 saved broken results of %n camera pictures of this shot twice: %2.</source>
        <translation><numerusform>%1 a enregistré deux fois un résultat défectueux de %n photo de l'appareil de cette prise de vue : %2.</numerusform><numerusform>%1 a enregistré deux fois des résultats défectueux de %n photos de l'appareil de cette prise de vue : %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>They cannot be freed from their background and are not handed to %1.
The shot can be filed without their %n positions, which stay empty in the project folders while the pictures stay in the folder "%2", or the pictures of the shot can be cleaned up.</source>
        <translation><numerusform>Elles ne peuvent pas être détourées et ne sont pas remises à %1.
La prise de vue peut être classée sans leur %n position, qui reste vide dans les dossiers du projet tandis que les photos restent dans le dossier « %2 », ou les photos de la prise de vue peuvent être nettoyées.</numerusform><numerusform>Elles ne peuvent pas être détourées et ne sont pas remises à %1.
La prise de vue peut être classée sans leurs %n positions, qui restent vides dans les dossiers du projet tandis que les photos restent dans le dossier « %2 », ou les photos de la prise de vue peuvent être nettoyées.</numerusform></translation>
    </message>
    <message>
        <source>Finalize without them</source>
        <translation>Finaliser sans elles</translation>
    </message>
    <message>
        <source>Clean up</source>
        <translation>Nettoyer</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: %1 took them up, but no result of them is in the folder "%2" (%3).
Hand them to %1 again to free them, then try again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n image n'est pas détourée : %1 l'a prise en charge, mais aucun résultat n'en est dans le dossier « %2 » (%3).
Remettez-la à %1 pour la détourer, puis réessayez.</numerusform><numerusform>Impossible de finaliser la prise de vue : %1 n'est pas occupé, mais %n images ne sont pas détourées : %1 les a prises en charge, mais aucun résultat n'en est dans le dossier « %2 » (%3).
Remettez-les à %1 pour les détourer, puis réessayez.</numerusform></translation>
    </message>
    <message>
        <source>Can't finalize shot yet: %1 has not reported the end of this shot's web spin within %2, and may hang.
Wait for the web spin, or finalize the shot without it: the product is then filed without a web spin.</source>
        <translation>Impossible de finaliser la prise de vue pour l'instant : %1 n'a pas signalé la fin du web-spin de cette prise de vue en %2 et est peut-être bloqué.
Attendez le web-spin, ou finalisez la prise de vue sans lui : le produit est alors classé sans web-spin.</translation>
    </message>
    <message>
        <source>Finalize without web spin</source>
        <translation>Finaliser sans web-spin</translation>
    </message>
    <message numerus="yes">
        <source>The camera did not deliver %n of this shot's pictures: it missed a trigger.
The pictures after a missed one may be paired with the wrong position. File the pictures that came, or cancel the shot and shoot it again.</source>
        <translation><numerusform>L'appareil photo n'a pas livré %n photo de cette prise de vue : il a manqué un déclenchement.
Les photos qui suivent une photo manquée peuvent être associées à la mauvaise position. Finalisez avec les photos livrées, ou annulez la prise de vue et recommencez-la.</numerusform><numerusform>L'appareil photo n'a pas livré %n photos de cette prise de vue : il a manqué des déclenchements.
Les photos qui suivent une photo manquée peuvent être associées à la mauvaise position. Finalisez avec les photos livrées, ou annulez la prise de vue et recommencez-la.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results of this shot's pictures and were moved to the folder "%2" before its web spin was made: %3.
They are not filed with the shot.</source>
        <translation><numerusform>%n fichier du dossier « %1 » n'est pas un résultat des photos de cette prise de vue et a été déplacé dans le dossier « %2 » avant la création de son web-spin : %3.
Il n'est pas classé avec la prise de vue.</numerusform><numerusform>%n fichiers du dossier « %1 » ne sont pas des résultats des photos de cette prise de vue et ont été déplacés dans le dossier « %2 » avant la création de son web-spin : %3.
Ils ne sont pas classés avec la prise de vue.</numerusform></translation>
    </message>
    <message>
        <source>The web spin of the 360 part left in the workspace was not finished when the program ended: its export has no index.html.</source>
        <translation>Le web-spin de la partie 360° restée dans le dossier de travail n'était pas terminé quand le programme s'est arrêté : son export n'a pas de fichier index.html.</translation>
    </message>
    <message>
        <source>It could not be moved out of the folder
%1
Please remove it there before you finalize the shot, or it is filed with the shot.</source>
        <translation>Il n'a pas pu être déplacé hors du dossier
%1
Veuillez l'y supprimer avant de finaliser la prise de vue, sinon il sera classé avec la prise de vue.</translation>
    </message>
    <message>
        <source>What it had written was moved to
%1
and is not filed with the shot.</source>
        <translation>Ce qui avait déjà été écrit a été déplacé vers
%1
et n'est pas classé avec la prise de vue.</translation>
    </message>
    <message>
        <source>The web spin is made again now.</source>
        <translation>Le web-spin est maintenant recréé.</translation>
    </message>
    <message>
        <source>Please generate the web spin again before you finalize.</source>
        <translation>Veuillez générer de nouveau le web-spin avant de finaliser.</translation>
    </message>
    <message>
        <source>Web spin not finished</source>
        <translation>Web-spin inachevé</translation>
    </message>
    <message numerus="yes">
        <source>There is nothing to finalize: the last shot was filed without %n of its pictures, which stay in the folder "%1": %2.
The next shot moves them to the folder "%3"; no shot takes their positions.</source>
        <translation><numerusform>Il n'y a rien à finaliser : la dernière prise de vue a été classée sans %n de ses photos, qui reste dans le dossier « %1 » : %2.
La prochaine prise de vue la déplace dans le dossier « %3 » ; aucune prise de vue ne prend sa position.</numerusform><numerusform>Il n'y a rien à finaliser : la dernière prise de vue a été classée sans %n de ses photos, qui restent dans le dossier « %1 » : %2.
La prochaine prise de vue les déplace dans le dossier « %3 » ; aucune prise de vue ne prend leurs positions.</numerusform></translation>
    </message>
    <message>
        <source>Pictures of no shot</source>
        <translation>Photos d'aucune prise de vue</translation>
    </message>
    <message numerus="yes">
        <source>%n pictures came into the camera folder after the last shot had ended: %1.
They belong to no shot and were moved to the folder "%2"; this shot counts only its own pictures.</source>
        <translation><numerusform>%n photo est arrivée dans le dossier de l'appareil photo après la fin de la dernière prise de vue : %1.
Elle n'appartient à aucune prise de vue et a été déplacée dans le dossier « %2 » ; cette prise de vue ne compte que ses propres photos.</numerusform><numerusform>%n photos sont arrivées dans le dossier de l'appareil photo après la fin de la dernière prise de vue : %1.
Elles n'appartiennent à aucune prise de vue et ont été déplacées dans le dossier « %2 » ; cette prise de vue ne compte que ses propres photos.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The last shot was filed without %n of its pictures: %1.
They were moved to the folder "%2"; no other shot takes their positions.</source>
        <translation><numerusform>La dernière prise de vue a été classée sans %n de ses photos : %1.
Elle a été déplacée dans le dossier « %2 » ; aucune autre prise de vue ne prend sa position.</numerusform><numerusform>La dernière prise de vue a été classée sans %n de ses photos : %1.
Elles ont été déplacées dans le dossier « %2 » ; aucune autre prise de vue ne prend leurs positions.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures of no shot could not be moved out of the camera folder: %1.
They would be counted with this shot: please cancel it, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n photo d'aucune prise de vue n'a pas pu être déplacée hors du dossier de l'appareil photo : %1.
Elle serait comptée avec cette prise de vue : veuillez l'annuler, retirer la photo du dossier et relancer la prise de vue.</numerusform><numerusform>%n photos d'aucune prise de vue n'ont pas pu être déplacées hors du dossier de l'appareil photo : %1.
Elles seraient comptées avec cette prise de vue : veuillez l'annuler, retirer les photos du dossier et relancer la prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is handed to %3 again and nothing is filed, so that no result goes to another position.
Give each result the name of its position's first camera picture, then try again, or clean up the pictures of the shot and shoot it again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : le dossier « %1 » contient %2 résultats de %3 pour la %n position de cette prise de vue, et ils ne portent pas les noms de ses photos de l'appareil : leur ordre ne permet pas de dire à quelle position manque son résultat, ni quel résultat est un second. Rien n'est remis de nouveau à %3 et rien n'est classé, afin qu'aucun résultat n'aille à une autre position.
Donnez à chaque résultat le nom de la première photo de l'appareil de sa position, puis réessayez, ou nettoyez les photos de la prise de vue et refaites-la.</numerusform><numerusform>Impossible de finaliser la prise de vue : le dossier « %1 » contient %2 résultats de %3 pour les %n positions de cette prise de vue, et ils ne portent pas les noms de ses photos de l'appareil : leur ordre ne permet pas de dire à quelle position manque son résultat, ni quel résultat est un second. Rien n'est remis de nouveau à %3 et rien n'est classé, afin qu'aucun résultat n'aille à une autre position.
Donnez à chaque résultat le nom de la première photo de l'appareil de sa position, puis réessayez, ou nettoyez les photos de la prise de vue et refaites-la.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are second results of pictures of this shot, beside the result filed: not whole, not named after the pair's first picture, or older: %2.</source>
        <translation><numerusform>%n fichier du dossier « %1 » est un second résultat d'une photo de cette prise de vue, à côté de celui classé : incomplet, pas nommé d'après la première photo de la paire, ou plus ancien : %2.</numerusform><numerusform>%n fichiers du dossier « %1 » sont des seconds résultats de photos de cette prise de vue, à côté de ceux classés : incomplets, pas nommés d'après la première photo de la paire, ou plus anciens : %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 made results of %n of them from what it could read: %2.
These are no whole products and are not filed with the shot. The shot can be filed without their positions, which stay empty in the project folders while the pictures stay in the folder "%3" and the results are moved to the folder "%4", or the pictures of the shot can be cleaned up.</source>
        <translation><numerusform>%1 a fait un résultat de %n d'entre elles à partir de ce qu'il a pu lire : %2.
Ce n'est pas un produit entier et il n'est pas classé avec la prise de vue. La prise de vue peut être classée sans sa position, qui reste vide dans les dossiers du projet tandis que la photo reste dans le dossier « %3 » et que le résultat est déplacé dans le dossier « %4 », ou les photos de la prise de vue peuvent être nettoyées.</numerusform><numerusform>%1 a fait des résultats de %n d'entre elles à partir de ce qu'il a pu lire : %2.
Ce ne sont pas des produits entiers et ils ne sont pas classés avec la prise de vue. La prise de vue peut être classée sans leurs positions, qui restent vides dans les dossiers du projet tandis que les photos restent dans le dossier « %3 » et que les résultats sont déplacés dans le dossier « %4 », ou les photos de la prise de vue peuvent être nettoyées.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: Waiting for images from %1.
Please wait for all remaining (%n) images to finish background removal before trying again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : des images de %1 sont attendues.
Veuillez attendre la fin du détourage de l'image restante (%n) avant de réessayer.</numerusform><numerusform>Impossible de finaliser la prise de vue : des images de %1 sont attendues.
Veuillez attendre la fin du détourage des images restantes (%n) avant de réessayer.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: Waiting for images.
Please wait for all remaining (%n) images to finish transferring before trying again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : des images sont attendues.
Veuillez attendre la fin du transfert de l'image restante (%n) avant de réessayer.</numerusform><numerusform>Impossible de finaliser la prise de vue : des images sont attendues.
Veuillez attendre la fin du transfert des images restantes (%n) avant de réessayer.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the connection to %1 was lost while %1 runs on, and is being made again.
Please wait for all remaining (%n) images to finish background removal before trying again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : la connexion à %1 a été perdue alors que %1 continue de fonctionner, et elle est en cours de rétablissement.
Veuillez attendre la fin du détourage de l'image restante (%n) avant de réessayer.</numerusform><numerusform>Impossible de finaliser la prise de vue : la connexion à %1 a été perdue alors que %1 continue de fonctionner, et elle est en cours de rétablissement.
Veuillez attendre la fin du détourage des images restantes (%n) avant de réessayer.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is filed, so that no result goes to another position.
Hand every position to %3 again (the results there now are moved to the folder "%4" as they are), give each result the name of its position's first camera picture, or clean up the pictures of the shot and shoot it again.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : le dossier « %1 » contient %2 résultats de %3 pour la %n position de cette prise de vue, et ils ne portent pas les noms de ses photos de l'appareil : leur ordre ne permet pas de dire à quelle position manque son résultat, ni quel résultat est un second. Rien n'est classé, afin qu'aucun résultat n'aille à une autre position.
Vous pouvez remettre de nouveau chaque position à %3 (les résultats qui s'y trouvent maintenant sont déplacés tels quels dans le dossier « %4 »), donner à chaque résultat le nom de la première photo de l'appareil de sa position, ou nettoyer les photos de la prise de vue et la refaire.</numerusform><numerusform>Impossible de finaliser la prise de vue : le dossier « %1 » contient %2 résultats de %3 pour les %n positions de cette prise de vue, et ils ne portent pas les noms de ses photos de l'appareil : leur ordre ne permet pas de dire à quelle position manque son résultat, ni quel résultat est un second. Rien n'est classé, afin qu'aucun résultat n'aille à une autre position.
Vous pouvez remettre de nouveau chaque position à %3 (les résultats qui s'y trouvent maintenant sont déplacés tels quels dans le dossier « %4 »), donner à chaque résultat le nom de la première photo de l'appareil de sa position, ou nettoyer les photos de la prise de vue et la refaire.</numerusform></translation>
    </message>
    <message>
        <source>Hand over again</source>
        <translation>Remettre de nouveau</translation>
    </message>
    <message>
        <source>Can't hand the positions over again: the folder "%1" could not be moved into the folder "%2".
Please move its files away, then try again.</source>
        <translation>Impossible de remettre de nouveau les positions : le dossier « %1 » n'a pas pu être déplacé dans le dossier « %2 ».
Veuillez déplacer ses fichiers ailleurs, puis réessayer.</translation>
    </message>
    <message>
        <source>Can't finalize shot yet: its web spin waits until %1 has finished the web spin of a shot that has ended, which it is still making.
Please press Finalize again once it is done, or check %1 and restart it if it hangs.</source>
        <translation>Impossible de finaliser la prise de vue pour l'instant : son web-spin attend que %1 ait terminé le web-spin d'une prise de vue terminée, qu'il est encore en train de créer.
Veuillez cliquer de nouveau sur « Finaliser » une fois qu'il est terminé, ou vérifier %1 et le redémarrer s'il est bloqué.</translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the camera delivered %1 pictures for the %2 triggers of this shot, and the shot before it still owed %n of its pictures. Which of them came late for the shot before cannot be told: neither the order they came in nor the camera's names tell it. In doubt: %3.
Nothing is filed, so that no picture of another product goes into this one and none of its own to another position: clean up the pictures of this shot and shoot it again, or cancel.</source>
        <translation><numerusform>Impossible de finaliser la prise de vue : l'appareil photo a livré %1 photos pour les %2 déclenchements de cette prise de vue, et la prise de vue précédente attendait encore %n de ses photos. Laquelle d'entre elles est arrivée en retard pour la prise de vue précédente, rien ne permet de le dire : ni l'ordre de leur arrivée ni les noms de l'appareil ne l'indiquent. Photos en question : %3.
Rien n'est classé, afin qu'aucune photo d'un autre produit n'entre dans celui-ci et qu'aucune des siennes n'aille à une autre position : nettoyez les photos de cette prise de vue et refaites-la, ou annulez.</numerusform><numerusform>Impossible de finaliser la prise de vue : l'appareil photo a livré %1 photos pour les %2 déclenchements de cette prise de vue, et la prise de vue précédente attendait encore %n de ses photos. Lesquelles d'entre elles sont arrivées en retard pour la prise de vue précédente, rien ne permet de le dire : ni l'ordre de leur arrivée ni les noms de l'appareil ne l'indiquent. Photos en question : %3.
Rien n'est classé, afin qu'aucune photo d'un autre produit n'entre dans celui-ci et qu'aucune des siennes n'aille à une autre position : nettoyez les photos de cette prise de vue et refaites-la, ou annulez.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are named after the second picture of a pair of this shot: made of pictures paired otherwise, they are no results of its positions: %2.</source>
        <translation><numerusform>%n fichier du dossier « %1 » est nommé d'après la seconde photo d'une paire de cette prise de vue : fait de photos appariées autrement, ce n'est pas un résultat des positions de la prise de vue : %2.</numerusform><numerusform>%n fichiers du dossier « %1 » sont nommés d'après la seconde photo d'une paire de cette prise de vue : faits de photos appariées autrement, ce ne sont pas des résultats des positions de la prise de vue : %2.</numerusform></translation>
    </message>
    <message>
        <source>%1 ended before it finished this shot's web spin, and the folder "%2" holds nothing of it.</source>
        <translation>%1 s'est arrêté avant d'avoir terminé le web-spin de cette prise de vue, et le dossier « %2 » n'en contient rien.</translation>
    </message>
    <message>
        <source>%1 refused this shot's web-spin export.</source>
        <translation>%1 a refusé l'export web-spin de cette prise de vue.</translation>
    </message>
    <message>
        <source>%1 reported this shot's web spin made, but the folder "%2" holds nothing of it.</source>
        <translation>%1 a signalé le web-spin de cette prise de vue comme créé, mais le dossier « %2 » n'en contient rien.</translation>
    </message>
    <message numerus="yes">
        <source>The folder "%1" holds %n files of a web-spin export that did not finish (%2 ended during it, or stopped half way): it has no index.html.</source>
        <translation><numerusform>Le dossier « %1 » contient %n fichier d'un export web-spin qui ne s'est pas terminé (%2 s'est arrêté pendant l'export, ou s'est interrompu à mi-chemin) : il n'a pas de fichier index.html.</numerusform><numerusform>Le dossier « %1 » contient %n fichiers d'un export web-spin qui ne s'est pas terminé (%2 s'est arrêté pendant l'export, ou s'est interrompu à mi-chemin) : il n'a pas de fichier index.html.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The folder "%1" holds a web spin that no export of this shot wrote (%n files): the web spin of a shot that ended before, or one written over this shot's.</source>
        <translation><numerusform>Le dossier « %1 » contient un web-spin qu'aucun export de cette prise de vue n'a écrit (%n fichier) : le web-spin d'une prise de vue terminée auparavant, ou un web-spin écrit par-dessus celui de cette prise de vue.</numerusform><numerusform>Le dossier « %1 » contient un web-spin qu'aucun export de cette prise de vue n'a écrit (%n fichiers) : le web-spin d'une prise de vue terminée auparavant, ou un web-spin écrit par-dessus celui de cette prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The web spin in the folder "%1" holds %n frames, but %2 positions of this shot are filed.</source>
        <translation><numerusform>Le web-spin du dossier « %1 » contient %n image, mais %2 positions de cette prise de vue sont classées.</numerusform><numerusform>Le web-spin du dossier « %1 » contient %n images, mais %2 positions de cette prise de vue sont classées.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The web spin in the folder "%1" was not made of the %n positions of this shot that are filed.</source>
        <translation><numerusform>Le web-spin du dossier « %1 » n'a pas été créé à partir de la %n position classée de cette prise de vue.</numerusform><numerusform>Le web-spin du dossier « %1 » n'a pas été créé à partir des %n positions classées de cette prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>It lacks %n of them, or has them as they were before: %1.</source>
        <translation><numerusform>Il lui en manque %n, ou il l'a telle qu'elle était avant : %1.</numerusform><numerusform>Il lui en manque %n, ou il les a telles qu'elles étaient avant : %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>It holds %n pictures that are not filed: %1.</source>
        <translation><numerusform>Il contient %n photo qui n'est pas classée : %1.</numerusform><numerusform>Il contient %n photos qui ne sont pas classées : %1.</numerusform></translation>
    </message>
    <message>
        <source>Make the web spin again, or finalize the shot without a web spin: the product is then filed without one, and what the folder holds is not filed.</source>
        <translation>Recréez le web-spin, ou finalisez la prise de vue sans web-spin : le produit est alors classé sans web-spin, et le contenu du dossier n'est pas classé.</translation>
    </message>
    <message>
        <source>Make web spin again</source>
        <translation>Recréer le web-spin</translation>
    </message>
    <message>
        <source>Can't finalize shot yet: what the folder "%1" holds could not be moved into the folder "%2", and the web spin is not made over it.
Please move it out of the folder, then press Finalize again.</source>
        <translation>Impossible de finaliser la prise de vue pour l'instant : le contenu du dossier « %1 » n'a pas pu être déplacé dans le dossier « %2 », et le web-spin n'est pas créé par-dessus.
Veuillez le retirer du dossier, puis cliquer de nouveau sur « Finaliser ».</translation>
    </message>
    <message numerus="yes">
        <source>%n pictures the camera delivered late for the last shot came among this shot's: %1.
The last shot was filed or ended without them; they belong to no shot and were moved to the folder "%2". This shot counts only its own pictures.</source>
        <translation><numerusform>%n photo livrée en retard par l'appareil photo pour la dernière prise de vue est arrivée parmi celles de cette prise de vue : %1.
La dernière prise de vue a été classée ou terminée sans elle ; elle n'appartient à aucune prise de vue et a été déplacée dans le dossier « %2 ». Cette prise de vue ne compte que ses propres photos.</numerusform><numerusform>%n photos livrées en retard par l'appareil photo pour la dernière prise de vue sont arrivées parmi celles de cette prise de vue : %1.
La dernière prise de vue a été classée ou terminée sans elles ; elles n'appartiennent à aucune prise de vue et ont été déplacées dans le dossier « %2 ». Cette prise de vue ne compte que ses propres photos.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files came into the folder "%1" while the last shot was filed: %2.
They are no results of any shot and were moved to the folder "%3".</source>
        <translation><numerusform>%n fichier est arrivé dans le dossier « %1 » pendant le classement de la dernière prise de vue : %2.
Il n'est le résultat d'aucune prise de vue et a été déplacé dans le dossier « %3 ».</numerusform><numerusform>%n fichiers sont arrivés dans le dossier « %1 » pendant le classement de la dernière prise de vue : %2.
Ils ne sont les résultats d'aucune prise de vue et ont été déplacés dans le dossier « %3 ».</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files came into the folder "%1" while the last shot was filed and could not be moved out of it: %2.
They are no results of this shot: please cancel it, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n fichier est arrivé dans le dossier « %1 » pendant le classement de la dernière prise de vue et n'a pas pu en être retiré : %2.
Ce n'est pas un résultat de cette prise de vue : veuillez l'annuler, retirer le fichier du dossier et relancer la prise de vue.</numerusform><numerusform>%n fichiers sont arrivés dans le dossier « %1 » pendant le classement de la dernière prise de vue et n'ont pas pu en être retirés : %2.
Ce ne sont pas des résultats de cette prise de vue : veuillez l'annuler, retirer les fichiers du dossier et relancer la prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures kept in the camera folder from before this shot have no partner among the pictures kept: %1.
This shot takes its pictures in pairs, and paired with its own they would put every pair one picture off: they were moved to the folder "%2" and take no position of this shot.</source>
        <translation><numerusform>%n photo conservée dans le dossier de l'appareil photo d'avant cette prise de vue n'a pas de partenaire parmi les photos conservées : %1.
Cette prise de vue prend ses photos par paires, et appariée avec les siennes elle décalerait chaque paire d'une photo : elle a été déplacée dans le dossier « %2 » et ne prend aucune position de cette prise de vue.</numerusform><numerusform>%n photos conservées dans le dossier de l'appareil photo d'avant cette prise de vue n'ont pas de partenaire parmi les photos conservées : %1.
Cette prise de vue prend ses photos par paires, et appariées avec les siennes elles décaleraient chaque paire d'une photo : elles ont été déplacées dans le dossier « %2 » et ne prennent aucune position de cette prise de vue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures kept in the camera folder from before this shot have no partner and could not be moved out of it: %1.
Paired with this shot's own pictures they would put every pair one picture off: please cancel the shot, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n photo conservée dans le dossier de l'appareil photo d'avant cette prise de vue n'a pas de partenaire et n'a pas pu en être déplacée : %1.
Appariée avec les photos de cette prise de vue, elle décalerait chaque paire d'une photo : veuillez annuler la prise de vue, retirer la photo du dossier et relancer la prise de vue.</numerusform><numerusform>%n photos conservées dans le dossier de l'appareil photo d'avant cette prise de vue n'ont pas de partenaire et n'ont pas pu en être déplacées : %1.
Appariées avec les photos de cette prise de vue, elles décaleraient chaque paire d'une photo : veuillez annuler la prise de vue, retirer les photos du dossier et relancer la prise de vue.</numerusform></translation>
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
        <translation>La configuration de l'application « %1 » n'a pas pu être chargée. Fermeture du programme.</translation>
    </message>
    <message>
        <source>Application configuration "%1" could not be loaded: "%2". Exiting now.</source>
        <translation>La configuration de l'application « %1 » n'a pas pu être chargée : « %2 ». Fermeture du programme.</translation>
    </message>
</context>
<context>
    <name>camera_selector</name>
    <message>
        <source>Select camera.</source>
        <translation>Choisir l'appareil photo.</translation>
    </message>
    <message>
        <source>Clear selected camera.</source>
        <translation>Retirer l'appareil photo choisi.</translation>
    </message>
    <message>
        <source>Camera mode:</source>
        <translation>Mode de l'appareil photo :</translation>
    </message>
    <message>
        <source>Tethered</source>
        <translation>Mode connecté</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Téléchargement</translation>
    </message>
    <message>
        <source>Enable Live-View in Standby light scene</source>
        <translation>Activer la visée en direct dans la scène d'éclairage de veille</translation>
    </message>
    <message>
        <source>Live-view mode:</source>
        <translation>Mode de visée en direct :</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Logiciel</translation>
    </message>
    <message>
        <source>HDMI</source>
        <translation>HDMI</translation>
    </message>
    <message>
        <source>Live-view overlays</source>
        <translation>Superpositions de la visée en direct</translation>
    </message>
    <message>
        <source>No Camera selected</source>
        <translation>Aucun appareil photo choisi</translation>
    </message>
    <message>
        <source>No camreas found</source>
        <translation>Aucun appareil photo trouvé</translation>
    </message>
    <message>
        <source>No cameras were found on your system. Please make sure they are connected, turned on and drivers installed.</source>
        <translation>Aucun appareil photo n'a été trouvé sur votre système. Veuillez vérifier qu'ils sont branchés et allumés, et que les pilotes sont installés.</translation>
    </message>
    <message>
        <source>Select %1</source>
        <translation>Choisir : %1</translation>
    </message>
</context>
<context>
    <name>dialog_settings</name>
    <message>
        <source>Select preset or enter name...</source>
        <translation>Choisir un préréglage ou saisir un nom...</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Éclairage</translation>
    </message>
    <message>
        <source>Backlit</source>
        <translation>Contre-jour</translation>
    </message>
    <message>
        <source>Secondary
Lighting</source>
        <translation>Éclairage
secondaire</translation>
    </message>
    <message>
        <source>Secondary
Backlit</source>
        <translation>Contre-jour
secondaire</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Number of photos in Manual Mode</source>
        <translation>Nombre de photos en mode manuel</translation>
    </message>
    <message>
        <source>Number of photos per batch</source>
        <translation>Nombre de photos par lot</translation>
    </message>
    <message>
        <source>Copyright (EXIF)</source>
        <translation>Copyright (EXIF)</translation>
    </message>
    <message>
        <source>Write Project, Product Id, View into EXIF UserComment field</source>
        <translation>Écrire le projet, la référence produit et la vue dans le champ EXIF UserComment</translation>
    </message>
    <message>
        <source>Cleanup: Delete files instead of moving to "Cleanup" folder</source>
        <translation>Nettoyage : supprimer les fichiers au lieu de les déplacer dans le dossier « Cleanup »</translation>
    </message>
    <message>
        <source>Validate VIN checksum</source>
        <translation>Vérifier le chiffre de contrôle du VIN</translation>
    </message>
    <message>
        <source>Remove old uploads after</source>
        <translation>Supprimer les anciens téléversements après</translation>
    </message>
    <message>
        <source>days</source>
        <translation>jours</translation>
    </message>
    <message>
        <source>Remove only when disk space is below</source>
        <translation>Supprimer seulement si l'espace disque est inférieur à</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>Front GUI Presets</source>
        <translation>Préréglages de la fenêtre principale</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Button %1</source>
        <translation>Bouton %1</translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation>Plateau tournant</translation>
    </message>
    <message>
        <source>Workspace</source>
        <translation>Dossier de travail</translation>
    </message>
    <message>
        <source>Select Workspace</source>
        <translation>Choisir le dossier de travail</translation>
    </message>
    <message>
        <source>Preset %1</source>
        <translation>Préréglage %1</translation>
    </message>
    <message>
        <source>Select Preset %1</source>
        <translation>Choisir le préréglage %1</translation>
    </message>
    <message>
        <source>Dolmarin/Fendrake Settings File (*.brush);;</source>
        <translation>Fichier de réglages Dolmarin/Fendrake (*.brush);;</translation>
    </message>
    <message>
        <source>Dolmarin/Fendrake settings files</source>
        <translation>Fichiers de réglages Dolmarin/Fendrake</translation>
    </message>
    <message>
        <source>Dolmarin/Fendrake settings files (Detail Mode)</source>
        <translation>Fichiers de réglages Dolmarin/Fendrake (mode détails)</translation>
    </message>
    <message>
        <source>Program not usable</source>
        <translation>Programme inutilisable</translation>
    </message>
    <message>
        <source>'%1' does not exist or is not a program that can be started.
The setting has not been changed.</source>
        <translation>« %1 » n'existe pas ou n'est pas un programme exécutable.
Le réglage n'a pas été modifié.</translation>
    </message>
    <message>
        <source>OV Software Integration</source>
        <translation>Intégration des logiciels OV</translation>
    </message>
    <message>
        <source>Tessaline can work together with other Orvantis software products to enhance your workflow.
Please specify where you have installed the programs and which ones you want to use.</source>
        <translation>Tessaline peut travailler avec d'autres logiciels Orvantis pour améliorer votre flux de travail.
Indiquez où vous avez installé les programmes et lesquels vous souhaitez utiliser.</translation>
    </message>
    <message>
        <source>Select Dolmarin executable</source>
        <translation>Choisir le programme Dolmarin</translation>
    </message>
    <message>
        <source>Select Fendrake executable</source>
        <translation>Choisir le programme Fendrake</translation>
    </message>
    <message>
        <source>Start Dolmarin/Fendrake in automatic mode</source>
        <translation>Démarrer Dolmarin/Fendrake en mode automatique</translation>
    </message>
    <message>
        <source>Process 360°
Shots With</source>
        <translation>Traiter les prises de vue
360° avec</translation>
    </message>
    <message>
        <source>Process
Shots With</source>
        <translation>Traiter les prises de vue
avec</translation>
    </message>
    <message>
        <source>Process Detail
Shots With</source>
        <translation>Traiter les prises de vue
de détail avec</translation>
    </message>
    <message>
        <source>Select 360 Korvelle executable</source>
        <translation>Choisir le programme 360 Korvelle</translation>
    </message>
    <message>
        <source>Automatically start 360 Korvelle before finalizing</source>
        <translation>Démarrer automatiquement 360 Korvelle avant de finaliser</translation>
    </message>
    <message>
        <source>Post-processing method combination not allowed</source>
        <translation>Combinaison de méthodes de post-traitement non autorisée</translation>
    </message>
    <message>
        <source>You can't use DM and FK post-processing at the same time.
360° shot post-processing has been disabled.</source>
        <translation>Vous ne pouvez pas utiliser les post-traitements DM et FK en même temps.
Le post-traitement des prises de vue 360° a été désactivé.</translation>
    </message>
    <message>
        <source>You can't use DM and FK post-processing at the same time.
detail shot post-processing has been disabled.</source>
        <translation>Vous ne pouvez pas utiliser les post-traitements DM et FK en même temps.
Le post-traitement des prises de vue de détail a été désactivé.</translation>
    </message>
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
        <source>360 Interior</source>
        <translation>360 Intérieur</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Vidéos</translation>
    </message>
    <message>
        <source>Process with Vasquill:</source>
        <translation>Traiter avec Vasquill :</translation>
    </message>
    <message>
        <source>Use manual exposure</source>
        <translation>Utiliser l'exposition manuelle</translation>
    </message>
    <message>
        <source>Exposure Compensation:</source>
        <translation>Correction d'exposition :</translation>
    </message>
    <message>
        <source>Shutter Speed:</source>
        <translation>Vitesse d'obturation :</translation>
    </message>
    <message>
        <source>Use manual white balance</source>
        <translation>Utiliser la balance des blancs manuelle</translation>
    </message>
    <message>
        <source>Process manually taken interior panoramas</source>
        <translation>Traiter les panoramas intérieurs pris manuellement</translation>
    </message>
    <message>
        <source>Rotate panorama by </source>
        <translation>Faire pivoter le panorama de </translation>
    </message>
    <message>
        <source>Ricoh Theta</source>
        <translation>Ricoh Theta</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>Adresse IP :</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Camera 360</source>
        <translation>Appareil photo 360°</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Appareil photo</translation>
    </message>
    <message>
        <source>Camera Details</source>
        <translation>Appareil de détails</translation>
    </message>
    <message>
        <source>Camera 2</source>
        <translation>Appareil photo 2</translation>
    </message>
    <message>
        <source>Camera Details 2</source>
        <translation>Appareil de détails 2</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Show video controls in front UI</source>
        <translation>Afficher les commandes vidéo dans la fenêtre principale</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Durée (s)</translation>
    </message>
    <message>
        <source>Turn count</source>
        <translation>Nombre de tours</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Langue :</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Préréglage :</translation>
    </message>
    <message>
        <source>Load Preset</source>
        <translation>Charger le préréglage</translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation>Enregistrer le préréglage</translation>
    </message>
    <message>
        <source>Delete Preset</source>
        <translation>Supprimer le préréglage</translation>
    </message>
    <message>
        <source>No name entered!</source>
        <translation>Aucun nom saisi !</translation>
    </message>
    <message>
        <source>Please enter a name before saving your preset.</source>
        <translation>Veuillez saisir un nom avant d'enregistrer votre préréglage.</translation>
    </message>
    <message>
        <source>Can't save preset!</source>
        <translation>Impossible d'enregistrer le préréglage !</translation>
    </message>
    <message>
        <source>The preset %1 can't be overwritten or modified.
Please choose a different preset name.</source>
        <translation>Le préréglage %1 ne peut être ni écrasé ni modifié.
Veuillez choisir un autre nom de préréglage.</translation>
    </message>
    <message>
        <source>Invalid preset name</source>
        <translation>Nom de préréglage non valide</translation>
    </message>
    <message>
        <source>A preset name can't begin with a dot and can't contain "..", "/", "\" or control characters.
Please choose a different preset name.</source>
        <translation>Un nom de préréglage ne peut pas commencer par un point ni contenir « .. », « / », « \ » ou des caractères de contrôle.
Veuillez choisir un autre nom de préréglage.</translation>
    </message>
    <message>
        <source>Overwrite preset?</source>
        <translation>Écraser le préréglage ?</translation>
    </message>
    <message>
        <source>A preset named %1 already exists.</source>
        <translation>Un préréglage nommé %1 existe déjà.</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Écraser</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Preset not saved</source>
        <translation>Préréglage non enregistré</translation>
    </message>
    <message>
        <source>The preset %1 could not be saved in %2.</source>
        <translation>Le préréglage %1 n'a pas pu être enregistré dans %2.</translation>
    </message>
    <message>
        <source>No preset selected!</source>
        <translation>Aucun préréglage choisi !</translation>
    </message>
    <message>
        <source>Please select a preset to be loaded.</source>
        <translation>Veuillez choisir un préréglage à charger.</translation>
    </message>
    <message>
        <source>Invalid preset</source>
        <translation>Préréglage non valide</translation>
    </message>
    <message>
        <source>The preset '%1' can't be loaded with this version of Tessaline.</source>
        <translation>Le préréglage « %1 » ne peut pas être chargé avec cette version de Tessaline.</translation>
    </message>
    <message>
        <source>Please select a preset to be deleted.</source>
        <translation>Veuillez choisir un préréglage à supprimer.</translation>
    </message>
    <message>
        <source>Can't delete preset!</source>
        <translation>Impossible de supprimer le préréglage !</translation>
    </message>
    <message>
        <source>The preset %1 can't be delted.</source>
        <translation>Le préréglage %1 ne peut pas être supprimé.</translation>
    </message>
    <message>
        <source>Delete preset?</source>
        <translation>Supprimer le préréglage ?</translation>
    </message>
    <message>
        <source>Do you rellay want to delete the preset named %1?</source>
        <translation>Voulez-vous vraiment supprimer le préréglage nommé %1 ?</translation>
    </message>
    <message>
        <source>Preset not deleted</source>
        <translation>Préréglage non supprimé</translation>
    </message>
    <message>
        <source>The preset %1 could not be deleted:
%2</source>
        <translation>Le préréglage %1 n'a pas pu être supprimé :
%2</translation>
    </message>
    <message>
        <source>Applications (*)</source>
        <translation>Applications (*)</translation>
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
        <translation>Le nom (%1) ne peut pas servir de nom de dossier : il contient un caractère de contrôle.</translation>
    </message>
    <message>
        <source>The %1 "%2" cannot be used as a folder name: it contains "%3".</source>
        <translation>Le nom « %2 » (%1) ne peut pas servir de nom de dossier : il contient « %3 ».</translation>
    </message>
    <message>
        <source>The %1 "%2" cannot be used as a folder name: it begins with ".".</source>
        <translation>Le nom « %2 » (%1) ne peut pas servir de nom de dossier : il commence par « . ».</translation>
    </message>
    <message>
        <source>project</source>
        <translation>projet</translation>
    </message>
    <message>
        <source>product id</source>
        <translation>référence produit</translation>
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
        <translation>Un nom de fichier contenant « 0000 » et un nom de fichier contenant « 9999 » ont été détectés.
Cela peut indiquer que certains fichiers ne sont pas dans le bon ordre.
Les noms de fichiers détectés sont :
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
    <message>
        <source>No files found</source>
        <translation>Aucun fichier trouvé</translation>
    </message>
    <message>
        <source>There are no files in the 360 Korvelle input folder.
If you have post processing enabled make sure to run the post processing step before starting 360 Korvelle.</source>
        <translation>Le dossier d'entrée de 360 Korvelle ne contient aucun fichier.
Si le post-traitement est activé, exécutez-le avant de démarrer 360 Korvelle.</translation>
    </message>
    <message>
        <source>%1 did not finish</source>
        <translation>%1 n'a pas terminé</translation>
    </message>
    <message>
        <source>%1 ended or could not be reached before the web-spin export was finished.
Please start the web-spin processing again.</source>
        <translation>%1 s'est arrêté ou n'a pas pu être joint avant la fin de l'export web-spin.
Veuillez relancer le traitement web-spin.</translation>
    </message>
    <message>
        <source>Remove existing interior panorama?</source>
        <translation>Supprimer le panorama intérieur existant ?</translation>
    </message>
    <message>
        <source>You can only shot a single 360° interior panorama at one time.
Delete previous shot and take a new one?</source>
        <translation>Vous ne pouvez prendre qu'un seul panorama intérieur à 360° à la fois.
Supprimer la prise précédente et en prendre une nouvelle ?</translation>
    </message>
    <message>
        <source>Cleaning up failed</source>
        <translation>Échec du nettoyage</translation>
    </message>
    <message>
        <source>Could not remove previously taken interior panorama image.
Please manually ensure %1 is empty and try again.</source>
        <translation>Impossible de supprimer l'image du panorama intérieur prise précédemment.
Veuillez vous assurer manuellement que %1 est vide, puis réessayer.</translation>
    </message>
    <message>
        <source>No image present</source>
        <translation>Aucune image présente</translation>
    </message>
    <message>
        <source>No images found.
Please put your equirectangular 360° interior panorama image in %1 and try again.</source>
        <translation>Aucune image trouvée.
Veuillez placer votre image de panorama intérieur équirectangulaire à 360° dans %1, puis réessayer.</translation>
    </message>
    <message>
        <source>Cleaning up generated 360° interior multiresolution tiles failed.
Please manually ensure %1 exists and is empty and try again.</source>
        <translation>Le nettoyage des tuiles multirésolution du panorama intérieur à 360° a échoué.
Veuillez vous assurer manuellement que %1 existe et est vide, puis réessayer.</translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation><numerusform>... et %n autre</numerusform><numerusform>... et %n autres</numerusform></translation>
    </message>
    <message>
        <source>Metadata missing</source>
        <translation>Métadonnées manquantes</translation>
    </message>
    <message>
        <source>Writing the shot's metadata into the pictures...</source>
        <translation>Écriture des métadonnées de la prise de vue dans les photos...</translation>
    </message>
    <message>
        <source>Finishing the shot</source>
        <translation>Achèvement de la prise de vue</translation>
    </message>
    <message>
        <source>360° Interior tiles</source>
        <translation>tuiles intérieures 360°</translation>
    </message>
    <message>
        <source>Finalisation journal damaged</source>
        <translation>Plan de finalisation endommagé</translation>
    </message>
    <message>
        <source>Can't finalize shot</source>
        <translation>Impossible de finaliser la prise de vue</translation>
    </message>
    <message>
        <source>Finalisation not started</source>
        <translation>Finalisation non commencée</translation>
    </message>
    <message>
        <source>The plan of the finalisation could not be written to
%1
(%2).

No picture was moved. Please make room on the workspace's disk or make the workspace writable, then finalize again.</source>
        <translation>Le plan de la finalisation n'a pas pu être écrit dans
%1
(%2).

Aucune photo n'a été déplacée. Veuillez libérer de la place sur le disque du dossier de travail ou rendre le dossier de travail accessible en écriture, puis finaliser à nouveau.</translation>
    </message>
    <message>
        <source>Moving the shot's pictures into the project folders...</source>
        <translation>Déplacement des photos de la prise de vue dans les dossiers du projet...</translation>
    </message>
    <message>
        <source>Completing the interrupted finalisation...</source>
        <translation>Achèvement de la finalisation interrompue...</translation>
    </message>
    <message>
        <source>Saving the plan of the finalisation...</source>
        <translation>Enregistrement du plan de la finalisation...</translation>
    </message>
    <message>
        <source>The plan of an interrupted finalisation cannot be followed (%1).</source>
        <translation>Le plan d'une finalisation interrompue ne peut pas être suivi (%1).</translation>
    </message>
    <message>
        <source>It was kept as
%1</source>
        <translation>Il a été conservé sous
%1</translation>
    </message>
    <message>
        <source>Some files could not be moved to the Cleanup directory. Please check the Temp* folders in your workspace and remove the files manually.</source>
        <translation>Certains fichiers n'ont pas pu être déplacés dans le dossier de nettoyage « Cleanup ». Veuillez vérifier les dossiers Temp* de votre dossier de travail et supprimer les fichiers manuellement.</translation>
    </message>
    <message numerus="yes">
        <source>The finalisation of %1 / %2 was interrupted and cannot be completed yet: %n file(s) could not be moved into
%3

Nothing else is finalized or started until they can, so that no picture goes to another product or over a finalised one. Please make sure the folder can be written and its disk has room, then try again.</source>
        <translation><numerusform>La finalisation de %1 / %2 a été interrompue et ne peut pas encore être terminée : %n fichier n'a pas pu être déplacé dans
%3

Rien d'autre n'est finalisé ni démarré tant que ce n'est pas possible, afin qu'aucune photo n'aille vers un autre produit ou ne remplace une photo finalisée. Veuillez vous assurer que le dossier est accessible en écriture et que son disque a de la place, puis réessayer.</numerusform><numerusform>La finalisation de %1 / %2 a été interrompue et ne peut pas encore être terminée : %n fichiers n'ont pas pu être déplacés dans
%3

Rien d'autre n'est finalisé ni démarré tant que ce n'est pas possible, afin qu'aucune photo n'aille vers un autre produit ou ne remplace une photo finalisée. Veuillez vous assurer que le dossier est accessible en écriture et que son disque a de la place, puis réessayer.</numerusform></translation>
    </message>
    <message>
        <source>Metadata still missing</source>
        <translation>Métadonnées toujours manquantes</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) of the finalised shot %1 / %2 still lack the shot's metadata (user comment and copyright): it could not be written into them yet. If you finalize now, it is not tried again.

Finalize anyway?</source>
        <translation><numerusform>%n photo de la prise de vue finalisée %1 / %2 n'a toujours pas les métadonnées de la prise de vue (commentaire utilisateur et copyright) : elles n'ont pas encore pu y être écrites. Si vous finalisez maintenant, ce ne sera plus tenté.

Finaliser quand même ?</numerusform><numerusform>%n photos de la prise de vue finalisée %1 / %2 n'ont toujours pas les métadonnées de la prise de vue (commentaire utilisateur et copyright) : elles n'ont pas encore pu y être écrites. Si vous finalisez maintenant, ce ne sera plus tenté.

Finaliser quand même ?</numerusform></translation>
    </message>
    <message>
        <source>The folder
%1
is a link to
%2

The shot's pictures are not moved to another place than the workspace. Please make it a folder of its own, then finalize again.</source>
        <translation>Le dossier
%1
est un lien vers
%2

Les photos de la prise de vue ne sont déplacées nulle part ailleurs que dans le dossier de travail. Veuillez en faire un dossier à part entière, puis finaliser à nouveau.</translation>
    </message>
    <message>
        <source>Links not finalised</source>
        <translation>Liens non finalisés</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) in the temporary folders are links to files elsewhere, not pictures of the shot. They were not finalised and stay where they are:
%1</source>
        <translation><numerusform>%n fichier des dossiers temporaires est un lien vers un fichier situé ailleurs, pas une photo de la prise de vue. Il n'a pas été finalisé et reste où il est :
%1</numerusform><numerusform>%n fichiers des dossiers temporaires sont des liens vers des fichiers situés ailleurs, pas des photos de la prise de vue. Ils n'ont pas été finalisés et restent où ils sont :
%1</numerusform></translation>
    </message>
    <message>
        <source>%1 is a link to %2</source>
        <translation>%1 est un lien vers %2</translation>
    </message>
    <message>
        <source>It was finalising %1 / %2. The pictures it had already moved into that product's folders may lack the shot's metadata, are not queued for upload, and the shot is not recorded in the project database.</source>
        <translation>Il finalisait %1 / %2. Les photos qu'il avait déjà déplacées dans les dossiers de ce produit n'ont peut-être pas les métadonnées de la prise de vue, ne sont pas en attente de téléversement, et la prise de vue n'est pas enregistrée dans la base de données des projets.</translation>
    </message>
    <message>
        <source>Which product it was finalising cannot be read from it. The pictures it had already moved into a product's folders may lack the shot's metadata, are not queued for upload, and the shot is not recorded in the project database.</source>
        <translation>Le produit qu'il finalisait ne peut pas y être lu. Les photos qu'il avait déjà déplacées dans les dossiers d'un produit n'ont peut-être pas les métadonnées de la prise de vue, ne sont pas en attente de téléversement, et la prise de vue n'est pas enregistrée dans la base de données des projets.</translation>
    </message>
    <message numerus="yes">
        <source>The %n picture(s) it had not moved yet were moved into the workspace's "Cleanup" folder, where nothing is replaced.</source>
        <translation><numerusform>%n photo qu'il n'avait pas encore déplacée a été déplacée dans le dossier de nettoyage « Cleanup » du dossier de travail, où rien n'est remplacé.</numerusform><numerusform>%n photos qu'il n'avait pas encore déplacées ont été déplacées dans le dossier de nettoyage « Cleanup » du dossier de travail, où rien n'est remplacé.</numerusform></translation>
    </message>
    <message>
        <source>No finalised picture was touched.

To finish the shot, check its product's folders, put all of its pictures back into the temporary folders (those in "Cleanup" and those already in the product's folders) and finalize the product again.</source>
        <translation>Aucune photo finalisée n'a été touchée.

Pour terminer la prise de vue, vérifiez les dossiers de son produit, remettez toutes ses photos dans les dossiers temporaires (celles du dossier de nettoyage « Cleanup » et celles déjà dans les dossiers du produit) et finalisez à nouveau le produit.</translation>
    </message>
    <message numerus="yes">
        <source>The shot's metadata (user comment and copyright) could not be written into %n picture(s); they were finalised without it.</source>
        <translation><numerusform>Les métadonnées de la prise de vue (commentaire utilisateur et copyright) n'ont pas pu être écrites dans %n photo ; elle a été finalisée sans elles.</numerusform><numerusform>Les métadonnées de la prise de vue (commentaire utilisateur et copyright) n'ont pas pu être écrites dans %n photos ; elles ont été finalisées sans elles.</numerusform></translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Raison : %1</translation>
    </message>
    <message>
        <source>It is written into them at the next start or Finalize.</source>
        <translation>Elles y seront écrites au prochain démarrage ou à la prochaine finalisation.</translation>
    </message>
    <message>
        <source>it is a link to %1</source>
        <translation>c'est un lien vers %1</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n'est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it is not there</source>
        <translation>il n'existe pas</translation>
    </message>
    <message>
        <source>ExifTool's temporary file %1 is in the way</source>
        <translation>Le fichier temporaire %1 d'ExifTool gêne</translation>
    </message>
    <message>
        <source>ExifTool did not write it</source>
        <translation>ExifTool ne les a pas écrites</translation>
    </message>
    <message>
        <source>the picture could not be replaced</source>
        <translation>la photo n'a pas pu être remplacée</translation>
    </message>
    <message>
        <source>The folder
%1
is a link to
%2
The %3 data behind it was neither finalised nor uploaded; the link stays where it is.</source>
        <translation>Le dossier
%1
est un lien vers
%2
Les données %3 qu'il désigne n'ont été ni finalisées ni téléversées ; le lien reste où il est.</translation>
    </message>
    <message numerus="yes">
        <source>%n link(s) in the %1 data lead to files elsewhere: they were moved with the data into
%2
but are not uploaded:
%3</source>
        <translation><numerusform>%n lien des données %1 mène à un fichier situé ailleurs : il a été déplacé avec les données dans
%2
mais n'est pas téléversé :
%3</numerusform><numerusform>%n liens des données %1 mènent à des fichiers situés ailleurs : ils ont été déplacés avec les données dans
%2
mais ne sont pas téléversés :
%3</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation><numerusform>%n minute</numerusform><numerusform>%n minutes</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation><numerusform>%n seconde</numerusform><numerusform>%n secondes</numerusform></translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation>%1 ne répond pas</translation>
    </message>
    <message>
        <source>%1 has not reported the end of the web-spin export within %2 and may hang.
Please check %1 and restart it if it hangs. Finalize lets you wait for the web spin or finalize the shot without it.</source>
        <translation>%1 n'a pas signalé la fin de l'export web-spin en %2 et est peut-être bloqué.
Veuillez vérifier %1 et le redémarrer s'il est bloqué. À la finalisation, vous pourrez attendre le web-spin ou finaliser la prise de vue sans lui.</translation>
    </message>
    <message>
        <source>%1 refused the web-spin export of this shot.
Please check %1, then start the web-spin processing again.</source>
        <translation>%1 a refusé l'export web-spin de cette prise de vue.
Veuillez vérifier %1, puis relancer le traitement web-spin.</translation>
    </message>
    <message>
        <source>The web spin of a shot that has ended lies in the folder "%1" and could not be moved into the folder "%2".
This shot's web spin is not made over it: please move what the folder "%1" holds away, then start the web-spin processing again.</source>
        <translation>Le web-spin d'une prise de vue terminée se trouve dans le dossier « %1 » et n'a pas pu être déplacé dans le dossier « %2 ».
Le web-spin de cette prise de vue n'est pas créé par-dessus : veuillez déplacer le contenu du dossier « %1 », puis relancer le traitement web-spin.</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation><numerusform>%1 et %n autre</numerusform><numerusform>%1 et %n autres</numerusform></translation>
    </message>
    <message>
        <source>Can't start 360 Korvelle processing</source>
        <translation>Impossible de démarrer le traitement 360 Korvelle</translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results of this shot and could not be moved into the folder "%2": %3.
The web spin is made of every file in that folder, so it is not made now. Please move them out of the folder, then start the web-spin processing again.</source>
        <translation><numerusform>%n fichier du dossier « %1 » n'est pas un résultat de cette prise de vue et n'a pas pu être déplacé dans le dossier « %2 » : %3.
Le web-spin est créé à partir de chaque fichier de ce dossier : il n'est donc pas créé maintenant. Veuillez le retirer du dossier, puis relancer le traitement web-spin.</numerusform><numerusform>%n fichiers du dossier « %1 » ne sont pas des résultats de cette prise de vue et n'ont pas pu être déplacés dans le dossier « %2 » : %3.
Le web-spin est créé à partir de chaque fichier de ce dossier : il n'est donc pas créé maintenant. Veuillez les retirer du dossier, puis relancer le traitement web-spin.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results this shot can file: %2.
The web spin is made of every file in that folder, so it is not made now. Press Finalize, which names them and says why, then start the web-spin processing again.</source>
        <translation><numerusform>%n fichier du dossier « %1 » n'est pas un résultat que cette prise de vue peut classer : %2.
Le web-spin est créé à partir de chaque fichier de ce dossier : il n'est donc pas créé maintenant. Cliquez sur Finaliser, qui le nomme et dit pourquoi, puis relancez le traitement web-spin.</numerusform><numerusform>%n fichiers du dossier « %1 » ne sont pas des résultats que cette prise de vue peut classer : %2.
Le web-spin est créé à partir de chaque fichier de ce dossier : il n'est donc pas créé maintenant. Cliquez sur Finaliser, qui les nomme et dit pourquoi, puis relancez le traitement web-spin.</numerusform></translation>
    </message>
    <message>
        <source>Web spin set aside</source>
        <translation>Web-spin mis de côté</translation>
    </message>
    <message>
        <source>%1 finished the web spin of a shot that has ended. It is no web spin of the shot under way and was moved to
%2</source>
        <translation>%1 a terminé le web-spin d'une prise de vue terminée. Ce n'est pas un web-spin de la prise de vue en cours, et il a été déplacé dans
%2</translation>
    </message>
    <message>
        <source>%1 reported this shot's web spin made, but wrote nothing of it into the folder "%2" (a full disk, or a folder it could not write).
Please check %1 and the disk, then start the web-spin processing again.</source>
        <translation>%1 a signalé le web-spin de cette prise de vue comme créé, mais n'en a rien écrit dans le dossier « %2 » (un disque plein, ou un dossier dans lequel il n'a pas pu écrire).
Veuillez vérifier %1 et le disque, puis relancer le traitement web-spin.</translation>
    </message>
</context>
<context>
    <name>finalisation_journal</name>
    <message>
        <source>no usable workspace folder is set</source>
        <translation>aucun dossier de travail utilisable n'est défini</translation>
    </message>
    <message>
        <source>it names a shot "%1" that is no folder name</source>
        <translation>il désigne une prise de vue « %1 » qui n'est pas un nom de dossier valide</translation>
    </message>
    <message>
        <source>it moves '%1' to '%2', outside the folders of a shot</source>
        <translation>il déplace « %1 » vers « %2 », hors des dossiers d'une prise de vue</translation>
    </message>
    <message>
        <source>it holds a move without its paths</source>
        <translation>il contient un déplacement sans ses chemins</translation>
    </message>
    <message>
        <source>it holds a move without the identity of its file</source>
        <translation>il contient un déplacement sans l'identité de son fichier</translation>
    </message>
    <message>
        <source>it holds a move with an unreadable replaced file</source>
        <translation>il contient un déplacement avec un fichier remplacé illisible</translation>
    </message>
    <message>
        <source>its text is damaged and cannot be read</source>
        <translation>son texte est endommagé et ne peut pas être lu</translation>
    </message>
    <message>
        <source>it could not be opened</source>
        <translation>il n'a pas pu être ouvert</translation>
    </message>
    <message>
        <source>it does not hold a plan</source>
        <translation>il ne contient aucun plan</translation>
    </message>
    <message>
        <source>it names no known stage</source>
        <translation>il n'indique aucune étape connue</translation>
    </message>
</context>
<context>
    <name>gphoto::camera</name>
    <message>
        <source>Tethering of %1 has ended: a picture could not be written.</source>
        <translation>Le mode connecté de %1 a pris fin : une photo n'a pas pu être écrite.</translation>
    </message>
    <message>
        <source>Tethering of %1 has ended: the camera is no longer reachable.</source>
        <translation>Le mode connecté de %1 a pris fin : l'appareil photo n'est plus joignable.</translation>
    </message>
    <message>
        <source>Tethering of %1 keeps failing; it is restarted again and again.</source>
        <translation>Le mode connecté de %1 échoue sans cesse ; il est relancé encore et encore.</translation>
    </message>
</context>
<context>
    <name>gphoto::liveview_display</name>
    <message>
        <source>Live View</source>
        <translation>Visée en direct</translation>
    </message>
    <message>
        <source>Live View: %1</source>
        <translation>Visée en direct : %1</translation>
    </message>
    <message>
        <source>Live View offline</source>
        <translation>Visée en direct hors ligne</translation>
    </message>
</context>
<context>
    <name>gphoto::liveview_overlay_configuration_item</name>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>No overlay image selected</source>
        <translation>Aucune image de superposition choisie</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Horizontal Line</source>
        <translation>Ligne horizontale</translation>
    </message>
    <message>
        <source>Vertical Line</source>
        <translation>Ligne verticale</translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation>Réticule</translation>
    </message>
    <message>
        <source>Image Overlay</source>
        <translation>Superposition d'image</translation>
    </message>
    <message>
        <source>Opacity: %1%</source>
        <translation>Opacité : %1 %</translation>
    </message>
    <message>
        <source>Position %</source>
        <translation>Position %</translation>
    </message>
    <message>
        <source>Position X%</source>
        <translation>Position X %</translation>
    </message>
    <message>
        <source>Position Y%</source>
        <translation>Position Y %</translation>
    </message>
    <message>
        <source>Select overlay image</source>
        <translation>Choisir l'image de superposition</translation>
    </message>
    <message>
        <source>PNG (*.png)</source>
        <translation>PNG (*.png)</translation>
    </message>
    <message>
        <source>Select overlay color</source>
        <translation>Choisir la couleur de superposition</translation>
    </message>
</context>
<context>
    <name>gphoto::liveview_overlay_configurator</name>
    <message>
        <source>Configure live-view overlays</source>
        <translation>Configurer les superpositions de la visée en direct</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Do you really want to delete this live-view overlay?</source>
        <translation>Voulez-vous vraiment supprimer cette superposition de la visée en direct ?</translation>
    </message>
    <message>
        <source>Delete all live-view overlays?</source>
        <translation>Supprimer toutes les superpositions de la visée en direct ?</translation>
    </message>
    <message>
        <source>Do you really want to delete all live-view overlays?</source>
        <translation>Voulez-vous vraiment supprimer toutes les superpositions de la visée en direct ?</translation>
    </message>
</context>
<context>
    <name>guided_tour</name>
    <message>
        <source>Abort</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Reset assignments</source>
        <translation>Réinitialiser les affectations</translation>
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
Veuillez vérifier le chemin dans les réglages.

Chemin actuel : </translation>
    </message>
</context>
<context>
    <name>light_controller_vorbelin</name>
    <message>
        <source>The connection to the controller was lost</source>
        <translation>La connexion au contrôleur a été perdue</translation>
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
        <translation>Contre-jour</translation>
    </message>
    <message>
        <source>Standby</source>
        <translation>Veille</translation>
    </message>
    <message>
        <source>Lighting Detail</source>
        <translation>Éclairage
des détails</translation>
    </message>
    <message>
        <source>Backlit Detail</source>
        <translation>Contre-jour
des détails</translation>
    </message>
    <message>
        <source>Secondary
Lighting Detail</source>
        <translation>Éclairage secondaire
des détails</translation>
    </message>
    <message>
        <source>Secondary
Backlit Detail</source>
        <translation>Contre-jour secondaire
des détails</translation>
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
        <translation>Lampe pilote</translation>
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
        <translation>Informations sur l'application</translation>
    </message>
</context>
<context>
    <name>postprocess_selector</name>
    <message>
        <source>Don't process</source>
        <translation>Ne pas traiter</translation>
    </message>
    <message>
        <source>Dolmarin (Single Trigger)</source>
        <translation>Dolmarin (déclenchement unique)</translation>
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
        <translation>Démarrage automatique de 360 Korvelle</translation>
    </message>
    <message>
        <source>DM/FK Brush files</source>
        <translation>Fichiers de pinceau DM/FK</translation>
    </message>
    <message>
        <source>Post-processing settings</source>
        <translation>Réglages de post-traitement</translation>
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

%2 : %3 (%4)</translation>
    </message>
    <message>
        <source>%1 is already running</source>
        <translation>%1 est déjà en cours d'exécution</translation>
    </message>
    <message>
        <source>%1 is already running on this computer and keeps its projects in
%2

Use the window that is open already, or close it before you start %1 again.</source>
        <translation>%1 est déjà en cours d'exécution sur cet ordinateur et tient ses projets dans
%2

Utilisez la fenêtre déjà ouverte, ou fermez-la avant de relancer %1.</translation>
    </message>
    <message>
        <source>the finished shot "%1"</source>
        <translation>la prise de vue terminée « %1 »</translation>
    </message>
    <message>
        <source>the interior revision %1 of %2</source>
        <translation>la révision intérieure %1 de %2</translation>
    </message>
    <message>
        <source>the exterior revision %1 of %2</source>
        <translation>la révision extérieure %1 de %2</translation>
    </message>
    <message>
        <source>the upload group of %1</source>
        <translation>le groupe de téléversement de %1</translation>
    </message>
    <message>
        <source>the upload group %1</source>
        <translation>le groupe de téléversement %1</translation>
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

Veuillez vérifier que la caméra est allumée et que la LED WiFi ne clignote pas, puis réessayer.</translation>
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
    <message>
        <source>The picture from the Ricoh Theta %1 Camera was larger than %2 and was not downloaded: no picture of the camera is that large. It stays on the camera.

Please switch the camera off and on again and try again.</source>
        <translation>La photo de la caméra Ricoh Theta %1 dépassait %2 et n'a pas été téléchargée : aucune photo de la caméra n'est aussi grande. Elle reste sur la caméra.

Veuillez éteindre puis rallumer la caméra, puis réessayer.</translation>
    </message>
    <message>
        <source>The answer of the Ricoh Theta %1 Camera was larger than %2 and was not read: no answer of the camera is that large.

Please switch the camera off and on again and try again.</source>
        <translation>La réponse de la caméra Ricoh Theta %1 dépassait %2 et n'a pas été lue : aucune réponse de la caméra n'est aussi grande.

Veuillez éteindre puis rallumer la caméra, puis réessayer.</translation>
    </message>
    <message>
        <source>The answers of the Ricoh Theta %1 Camera are larger than %2 and are not read: no answer of the camera is that large. The camera stays disconnected until it answers as a camera does.

Please check that the address in the settings is the camera's, and switch the camera off and on again.</source>
        <translation>Les réponses de la caméra Ricoh Theta %1 dépassent %2 et ne sont pas lues : aucune réponse de la caméra n'est aussi grande. La caméra reste déconnectée jusqu'à ce qu'elle réponde comme une caméra.

Veuillez vérifier que l'adresse dans les réglages est celle de la caméra, puis éteindre et rallumer la caméra.</translation>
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
        <translation>Code d'erreur inconnu : %1.</translation>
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
    <message numerus="yes">
        <source>%n files failed to upload.</source>
        <translation><numerusform>%n fichier n'a pas pu être téléversé.</numerusform><numerusform>%n fichiers n'ont pas pu être téléversés.</numerusform></translation>
    </message>
    <message>
        <source>The answer of the Media Service API was larger than %1 and was not read.</source>
        <translation>La réponse de l'API Media Service dépassait %1 et n'a pas été lue.</translation>
    </message>
    <message>
        <source>The answer of the storage was larger than %1 and was not read.</source>
        <translation>La réponse du service de stockage dépassait %1 et n'a pas été lue.</translation>
    </message>
    <message>
        <source>The answer of the storage did not end within %1 s and was given up.</source>
        <translation>La réponse du service de stockage ne s'est pas terminée en %1 s et a été abandonnée.</translation>
    </message>
    <message>
        <source>The answer of the Media Service API sent no data for %1 s after its head and was given up.</source>
        <translation>La réponse de l'API Media Service n'a apporté aucune donnée pendant %1 s après son en-tête et a été abandonnée.</translation>
    </message>
    <message>
        <source>The answer of the storage sent no data for %1 s after its head and was given up.</source>
        <translation>La réponse du service de stockage n'a apporté aucune donnée pendant %1 s après son en-tête et a été abandonnée.</translation>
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
    <name>tool_wait_notice</name>
    <message>
        <source>Waiting for %1 to answer …
The window takes input again once %1 answers, at the latest after %2 s.</source>
        <translation>En attente de la réponse de %1 …
La fenêtre accepte de nouveau les saisies dès que %1 répond, au plus tard après %2 s.</translation>
    </message>
</context>
<context>
    <name>tour_item</name>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
</context>
<context>
    <name>turntable_carousel</name>
    <message>
        <source>The turntable is not connected, so its position could not be set to 0 degrees.</source>
        <translation>Le plateau tournant n'est pas connecté ; sa position n'a pas pu être mise à 0 degré.</translation>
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
        <translation>Ramener le plateau à la position après la dernière photo :</translation>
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
        <translation>Prises de vue par rotation de 360°</translation>
    </message>
    <message>
        <source>ms pause before shot</source>
        <translation>ms de pause avant la prise de vue</translation>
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
        <translation>ms de pause après la prise de vue</translation>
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
        <translation>Périphérique non pris en charge</translation>
    </message>
    <message>
        <source>Your turntable firmware version (%1.%2.%3) is not compatible with Tessaline.
Please contact your turntable vendor for upgrade options.</source>
        <translation>La version du micrologiciel de votre plateau tournant (%1.%2.%3) n'est pas compatible avec Tessaline.
Veuillez contacter le fournisseur de votre plateau tournant pour une mise à jour.</translation>
    </message>
    <message>
        <source>The connection to the controller was lost</source>
        <translation>La connexion au contrôleur a été perdue</translation>
    </message>
</context>
<context>
    <name>vorbelin::device</name>
    <message>
        <source>Checksum Error</source>
        <translation>Erreur de somme de contrôle</translation>
    </message>
    <message>
        <source>Unknown Command</source>
        <translation>Commande inconnue</translation>
    </message>
    <message>
        <source>Unknown Subcommand</source>
        <translation>Sous-commande inconnue</translation>
    </message>
    <message>
        <source>Data Error</source>
        <translation>Erreur de données</translation>
    </message>
    <message>
        <source>Other Error</source>
        <translation>Autre erreur</translation>
    </message>
    <message>
        <source>Invalid Angle</source>
        <translation>Angle non valide</translation>
    </message>
    <message>
        <source>Unknown Error (0x%1)</source>
        <translation>Erreur inconnue (0x%1)</translation>
    </message>
    <message>
        <source>the controller answered command 0x%1 to command 0x%2</source>
        <translation>le contrôleur a répondu à la commande 0x%2 par la commande 0x%1</translation>
    </message>
    <message>
        <source>%1 (command 0x%2)</source>
        <translation>%1 (commande 0x%2)</translation>
    </message>
</context>
</TS>
