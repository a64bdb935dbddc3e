<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QObject</name>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="72" />
        <source>Application language changed</source>
        <translation>Langue de l'application modifiée</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="73" />
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>La langue de l'application a été modifiée.
L'application doit être redémarrée pour utiliser la nouvelle langue.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="75" />
        <source>Continue working</source>
        <translation>Continuer à travailler</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/language.cpp" line="75" />
        <source>Quit now</source>
        <translation>Quitter maintenant</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/message_handler.cpp" line="68" />
        <source>Fatal error</source>
        <translation>Erreur fatale</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/application/message_handler.cpp" line="69" />
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 a rencontré une erreur fatale et doit être arrêté :
%2</translation>
    </message>
</context>
<context>
    <name>ov::application_log</name>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="56" />
        <source>Application Log</source>
        <translation>Journal de l'application</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="69" />
        <source>Send to OV</source>
        <translation>Envoyer à OV</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="72" />
        <source>Save to disk</source>
        <translation>Enregistrer sur le disque</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="74" />
        <source>Clear log</source>
        <translation>Effacer le journal</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="300" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="309" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="323" />
        <source>Failed to save application logs</source>
        <translation>Impossible d'enregistrer le journal de l'application</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="301" />
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="324" />
        <source>Can't save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Impossible d'enregistrer le journal de l'application dans
%1

Vous n'avez peut-être pas le droit d'écriture ou le disque est peut-être plein.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="310" />
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Impossible d'écrire le journal complet de l'application dans
%1

Seuls %2/%3 octets ont pu être écrits. Le disque est peut-être plein.</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="332" />
        <source>Application logs saved</source>
        <translation>Journal de l'application enregistré</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="333" />
        <source>The application logs were saved to
%1</source>
        <translation>Le journal de l'application a été enregistré dans
%1</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="340" />
        <source>Clear application logs</source>
        <translation>Effacer le journal de l'application</translation>
    </message>
    <message>
        <location filename="../../ov_toolkit/ov/widgets/application_log.cpp" line="341" />
        <source>Do you really want to clear the application logs?</source>
        <translation>Voulez-vous vraiment effacer le journal de l'application ?</translation>
    </message>
</context>
</TS>