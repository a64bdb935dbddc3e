<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QObject</name>
    <message>
        <source>Application language changed</source>
        <translation>Langue de l'application modifiée</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>La langue de l'application a été modifiée.
L'application doit être redémarrée pour utiliser la nouvelle langue.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Continuer à travailler</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Quitter maintenant</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Erreur fatale</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 a rencontré une erreur fatale et doit être arrêté :
%2</translation>
    </message>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Mémoire insuffisante lors de la création d'une image.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Il semble que la mémoire utilisable soit insuffisante.
Vous pouvez travailler avec des images plus petites ou utiliser une version 64 bits de ce programme pour éviter ce problème. %1 %2</translation>
    </message>
</context>
<context>
    <name>led_indicator</name>
    <message>
        <source>Not Connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a status line: the device, then its state</comment>
        <translation>%1 : %2</translation>
    </message>
</context>
<context>
    <name>ov::amazon_s3_upload_package</name>
    <message>
        <source>Cannot upload to Amazon S3: %1</source>
        <translation>Impossible de téléverser vers Amazon S3 : %1</translation>
    </message>
    <message>
        <source>the access key, the secret key or the region is missing.</source>
        <translation>la clé d'accès, la clé secrète ou la région est manquante.</translation>
    </message>
    <message>
        <source>Failed to send SNS notification: SNSClient instance missing.</source>
        <translation>Échec de l'envoi de la notification SNS : client SNS manquant.</translation>
    </message>
    <message>
        <source>Failed to send SNS notification: SNS ARN is empty.</source>
        <translation>Échec de l'envoi de la notification SNS : l'ARN SNS est vide.</translation>
    </message>
    <message>
        <source>Failed to send SNS notification: '%1'</source>
        <translation>Échec de l'envoi de la notification SNS : « %1 »</translation>
    </message>
    <message numerus="yes">
        <source>%n files failed to upload.</source>
        <translation><numerusform>%n fichier n'a pas pu être téléversé.</numerusform><numerusform>%n fichiers n'ont pas pu être téléversés.</numerusform></translation>
    </message>
    <message>
        <source>The file %1 is no longer there.</source>
        <translation>Le fichier %1 n'est plus là.</translation>
    </message>
</context>
<context>
    <name>ov::amazon_s3_upload_provider</name>
    <message>
        <source>No access key, secret key and region are set.</source>
        <translation>Aucune clé d'accès, clé secrète ni région n'est définie.</translation>
    </message>
</context>
<context>
    <name>ov::amazon_s3_upload_provider_settings_editor</name>
    <message>
        <source>Send SNS message after complete package</source>
        <translation>Envoyer un message SNS une fois le paquet terminé</translation>
    </message>
    <message>
        <source>Access Key</source>
        <translation>Clé d'accès</translation>
    </message>
    <message>
        <source>Secret Key</source>
        <translation>Clé secrète</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Région</translation>
    </message>
    <message>
        <source>Delimiter</source>
        <translation>Délimiteur</translation>
    </message>
    <message>
        <source>Unterminated % in line %1 at column %2.</source>
        <translation>% non terminé à la ligne %1, colonne %2.</translation>
    </message>
    <message>
        <source>Invalid placeholder '%1' in line %2 at column %3.</source>
        <translation>Espace réservé « %1 » non valide à la ligne %2, colonne %3.</translation>
    </message>
    <message>
        <source>Edit SNS message template</source>
        <translation>Modifier le modèle de message SNS</translation>
    </message>
    <message>
        <source>Valid SNS message template placeholders:
%1</source>
        <translation>Espaces réservés valides du modèle de message SNS :
%1</translation>
    </message>
    <message>
        <source>Invalid message template</source>
        <translation>Modèle de message non valide</translation>
    </message>
    <message numerus="yes">
        <source>The SNS message template is invalid. It contains the following %n errors:
%2
Please fix them or discard your changes.</source>
        <translation><numerusform>Le modèle de message SNS n'est pas valide. Il contient %n erreur :
%2
Veuillez la corriger ou annuler vos modifications.</numerusform><numerusform>Le modèle de message SNS n'est pas valide. Il contient les %n erreurs suivantes :
%2
Veuillez les corriger ou annuler vos modifications.</numerusform></translation>
    </message>
</context>
<context>
    <name>ov::application_log</name>
    <message>
        <source>Application Log</source>
        <translation>Journal de l'application</translation>
    </message>
    <message>
        <source>Send to OV</source>
        <translation>Envoyer à OV</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Enregistrer sur le disque</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Effacer le journal</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>Impossible d'enregistrer le journal de l'application</translation>
    </message>
    <message>
        <source>Can't save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Impossible d'enregistrer le journal de l'application dans
%1

Vous n'avez peut-être pas le droit d'écriture ou le disque est peut-être plein.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Impossible d'écrire le journal complet de l'application dans
%1

Seuls %2/%3 octets ont pu être écrits. Le disque est peut-être plein.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Journal de l'application enregistré</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>Le journal de l'application a été enregistré dans
%1</translation>
    </message>
    <message>
        <source>Clear application logs</source>
        <translation>Effacer le journal de l'application</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>Voulez-vous vraiment effacer le journal de l'application ?</translation>
    </message>
</context>
<context>
    <name>ov::aws_client_configuration</name>
    <message>
        <source>No region is set.</source>
        <translation>Aucune région n'est définie.</translation>
    </message>
    <message>
        <source>The region "%1" is not valid.</source>
        <translation>La région « %1 » n'est pas valide.</translation>
    </message>
    <message>
        <source>The endpoint "%1" is not a valid URL.</source>
        <translation>Le point de terminaison « %1 » n'est pas une URL valide.</translation>
    </message>
    <message>
        <source>The endpoint "%1" is refused: only https, or plain http to this computer itself, may be used.</source>
        <translation>Le point de terminaison « %1 » est refusé : seul https, ou http simple vers cet ordinateur lui-même, peut être utilisé.</translation>
    </message>
</context>
<context>
    <name>ov::aws_http_call</name>
    <message>
        <source>The client was closed.</source>
        <translation>Le client a été fermé.</translation>
    </message>
    <message>
        <source>Failed to open %1 for reading: %2</source>
        <translation>Impossible d'ouvrir %1 en lecture : %2</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>Impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>The endpoint %1 (region %2) redirected the request to %3, which is not followed: the request and its keys go to the set endpoint only.</source>
        <translation>Le point de terminaison %1 (région %2) a redirigé la requête vers %3, ce qui n'est pas suivi : la requête et ses clés ne vont qu'au point de terminaison défini.</translation>
    </message>
    <message>
        <source>The endpoint %1 (region %2) redirected the request more than %3 times.</source>
        <translation>Le point de terminaison %1 (région %2) a redirigé la requête plus de %3 fois.</translation>
    </message>
    <message>
        <source>The endpoint %1 (region %2) answered with a redirect (HTTP %3).</source>
        <translation>Le point de terminaison %1 (région %2) a répondu par une redirection (HTTP %3).</translation>
    </message>
    <message>
        <source>S3 answers with a redirect when the bucket is in another region than the one set: check the region in the upload settings.</source>
        <translation>S3 répond par une redirection lorsque le bucket se trouve dans une autre région que celle définie : vérifiez la région dans les réglages de téléversement.</translation>
    </message>
    <message>
        <source>S3 names the bucket's region: %1.</source>
        <translation>S3 indique la région du bucket : %1.</translation>
    </message>
    <message>
        <source>No data moved for %1 s: %2</source>
        <translation>Aucune donnée transférée pendant %1 s : %2</translation>
    </message>
    <message>
        <source>The answer of %1 was larger than %2 bytes and was not read.</source>
        <translation>La réponse de %1 dépassait %2 octets et n'a pas été lue.</translation>
    </message>
    <message>
        <source>The answer of %1 did not end within %2 s and was given up.</source>
        <translation>La réponse de %1 ne s'est pas terminée en %2 s et a été abandonnée.</translation>
    </message>
    <message>
        <source>The answer of %1 sent no data for %2 s after its head and was given up.</source>
        <translation>La réponse de %1 n'a apporté aucune donnée pendant %2 s après son en-tête et a été abandonnée.</translation>
    </message>
</context>
<context>
    <name>ov::aws_service_client</name>
    <message>
        <source>The AWS client is not initialised.</source>
        <translation>Le client AWS n'est pas initialisé.</translation>
    </message>
    <message>
        <source>The access key or the secret key is missing.</source>
        <translation>La clé d'accès ou la clé secrète est manquante.</translation>
    </message>
</context>
<context>
    <name>ov::aws_sigv4_signer</name>
    <message>
        <source>SHA-256 is not available.</source>
        <translation>SHA-256 n'est pas disponible.</translation>
    </message>
</context>
<context>
    <name>ov::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>À propos des bibliothèques tierces</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 utilise les bibliothèques open source et/ou tierces suivantes :</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.
The source code of Qt can be found at https://www.qt.io/download-open-source</source>
        <translation>Ce logiciel est lié dynamiquement à Qt, distribué sous licence LGPL.
Le code source de Qt est disponible sur https://www.qt.io/download-open-source</translation>
    </message>
    <message>
        <source>This software uses the FreeImage open source image library.
See https://freeimage.sourceforge.io for details.
FreeImage is used under the FIPL, version 1.0.</source>
        <translation>Ce logiciel utilise la bibliothèque d'images open source FreeImage.
Voir https://freeimage.sourceforge.io pour plus de détails.
FreeImage est utilisée sous la licence FIPL, version 1.0.</translation>
    </message>
    <message>
        <source>ExifTool by Phil Harvey
https://exiftool.org
ExifTool runs as a separate program; it is free software under the same terms as Perl itself (the Artistic License or the GPL).</source>
        <translation>ExifTool de Phil Harvey
https://exiftool.org
ExifTool s'exécute comme programme séparé ; c'est un logiciel libre aux mêmes conditions que Perl (Artistic License ou GPL).</translation>
    </message>
    <message>
        <source>This software uses the Little CMS open source color management library.
See https://www.littlecms.com for details.
Little CMS is used under the MIT license.</source>
        <translation>Ce logiciel utilise la bibliothèque libre de gestion des couleurs Little CMS.
Voir https://www.littlecms.com pour plus de détails.
Little CMS est utilisée sous licence MIT.</translation>
    </message>
    <message>
        <source>This software is based in part on the work of the Independent JPEG Group.
libjpeg-turbo is used under the IJG license and the Modified (3-clause) BSD license.
See https://libjpeg-turbo.org for details.</source>
        <translation>Ce logiciel repose en partie sur le travail de l'Independent JPEG Group.
libjpeg-turbo est utilisée sous la licence IJG (IJG license) et la licence BSD modifiée (3 clauses).
Voir https://libjpeg-turbo.org pour plus de détails.</translation>
    </message>
    <message>
        <source>This software uses LibTIFF, copyright Sam Leffler and Silicon Graphics, Inc., which is licensed under the LibTIFF license (BSD-like).
See https://libtiff.gitlab.io/libtiff for details.</source>
        <translation>Ce logiciel utilise LibTIFF, copyright Sam Leffler et Silicon Graphics, Inc., sous la licence LibTIFF (LibTIFF license, de type BSD).
Voir https://libtiff.gitlab.io/libtiff pour plus de détails.</translation>
    </message>
    <message>
        <source>This software uses libpng, which is licensed under the PNG Reference Library License.
See http://www.libpng.org/pub/png/libpng.html for details.</source>
        <translation>Ce logiciel utilise libpng, sous la licence PNG Reference Library License.
Voir http://www.libpng.org/pub/png/libpng.html pour plus de détails.</translation>
    </message>
    <message>
        <source>This software dynamically links to libgphoto2 which is licensed under the LGPL license.
See http://www.gphoto.org for details and its source code.</source>
        <translation>Ce logiciel est lié dynamiquement à libgphoto2, distribuée sous licence LGPL.
Voir http://www.gphoto.org pour plus de détails et son code source.</translation>
    </message>
    <message>
        <source>This software runs nona of the Hugin panorama photo stitcher, which is licensed under the GPL license, as a separate program.
See https://hugin.sourceforge.io for details and its source code.</source>
        <translation>Ce logiciel exécute nona, de l'assembleur de panoramas Hugin distribué sous licence GPL, comme programme séparé.
Voir https://hugin.sourceforge.io pour plus de détails et son code source.</translation>
    </message>
    <message>
        <source>This software uses SQLite, which is in the public domain.
See https://www.sqlite.org for details.</source>
        <translation>Ce logiciel utilise SQLite, qui est dans le domaine public.
Voir https://www.sqlite.org pour plus de détails.</translation>
    </message>
    <message>
        <source>This software dynamically links to libmodbus which is licensed under the LGPL license.
See https://libmodbus.org for details and its source code.</source>
        <translation>Ce logiciel est lié dynamiquement à libmodbus, distribuée sous licence LGPL.
Voir https://libmodbus.org pour plus de détails et son code source.</translation>
    </message>
    <message>
        <source>This software uses OpenSSL's libcrypto to hash uploads, and Qt Network uses OpenSSL for encrypted connections (HTTPS); OpenSSL is licensed under the Apache License 2.0.
See https://www.openssl.org for details and its source code.</source>
        <translation>Ce logiciel utilise libcrypto d'OpenSSL pour les empreintes des téléversements, et Qt Network utilise OpenSSL pour les connexions chiffrées (HTTPS) ; OpenSSL est sous licence Apache License 2.0.
Voir https://www.openssl.org pour plus de détails et son code source.</translation>
    </message>
    <message>
        <source>The window's fonts FreeSans and FreeSansBold come from GNU FreeFont, which is licensed under the GPL license with the font exception.
See https://www.gnu.org/software/freefont for details and its source.</source>
        <translation>Les polices FreeSans et FreeSansBold de la fenêtre viennent de GNU FreeFont, sous licence GPL avec l'exception pour les polices.
Voir https://www.gnu.org/software/freefont pour les détails et les sources.</translation>
    </message>
</context>
<context>
    <name>ov::dialog_about</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version :</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Site web :</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Cliquez ici pour les informations sur les bibliothèques tierces</translation>
    </message>
</context>
<context>
    <name>ov::http_transfer</name>
    <message>
        <source>Protocol "%1" is unknown</source>
        <translation>Le protocole « %1 » est inconnu</translation>
    </message>
    <message>
        <source>The data to send cannot be read</source>
        <translation>Les données à envoyer ne peuvent pas être lues</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Opération annulée</translation>
    </message>
    <message>
        <source>Failed to read the data to send: %1</source>
        <translation>Impossible de lire les données à envoyer : %1</translation>
    </message>
    <message>
        <source>The answer of %1 is no valid HTTP answer</source>
        <translation>La réponse de %1 n'est pas une réponse HTTP valide</translation>
    </message>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Erreur lors du transfert de %1 - réponse du serveur : %2</translation>
    </message>
    <message>
        <source>The answer of %1 was larger than %2 bytes and was not read.</source>
        <translation>La réponse de %1 dépassait %2 octets et n'a pas été lue.</translation>
    </message>
    <message>
        <source>The answer of %1 did not end within %2 s and was given up.</source>
        <translation>La réponse de %1 ne s'est pas terminée en %2 s et a été abandonnée.</translation>
    </message>
    <message>
        <source>The answer of %1 sent no data for %2 s after its head and was given up.</source>
        <translation>La réponse de %1 n'a apporté aucune donnée pendant %2 s après son en-tête et a été abandonnée.</translation>
    </message>
</context>
<context>
    <name>ov::s3_client</name>
    <message>
        <source>The object key "%1" has a "." or ".." part, which cannot be sent.</source>
        <translation>La clé d'objet « %1 » contient une partie « . » ou « .. » qui ne peut pas être envoyée.</translation>
    </message>
    <message>
        <source>The object key is empty.</source>
        <translation>La clé d'objet est vide.</translation>
    </message>
    <message>
        <source>No bucket is set.</source>
        <translation>Aucun bucket n'est défini.</translation>
    </message>
</context>
<context>
    <name>ov::upload_package</name>
    <message>
        <source>Waiting</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Téléversement en cours</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>ov::upload_provider</name>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Téléversement en cours</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Erreur : </translation>
    </message>
    <message>
        <source>Identifier</source>
        <translation>Identifiant</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>The upload queue could not save its state in
%1</source>
        <translation>La file de téléversement n'a pas pu enregistrer son état dans
%1</translation>
    </message>
    <message>
        <source>Not queued, so not uploaded:</source>
        <translation>Pas mis en file d'attente, donc pas téléversés :</translation>
    </message>
    <message>
        <source>Still queued, but lost if the program ends before they are sent:</source>
        <translation>Toujours dans la file d'attente, mais perdus si le programme se termine avant leur envoi :</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a package, then why it failed</comment>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Changed, but after a restart they come back as they were saved before:</source>
        <translation>Modifiés, mais après un redémarrage ils reviennent tels qu'ils étaient enregistrés auparavant :</translation>
    </message>
    <message>
        <source>Taken out of the queue, but they come back after a restart:</source>
        <translation>Retirés de la file d'attente, mais ils reviennent après un redémarrage :</translation>
    </message>
</context>
<context>
    <name>ov::upload_provider_ui</name>
    <message>
        <source>Status:</source>
        <translation>Statut :</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
</context>
</TS>
