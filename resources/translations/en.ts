<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>Record Video:
%n second(s)</source>
        <translation><numerusform>Record Video:
%n second</numerusform><numerusform>Record Video:
%n seconds</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Record Video:
%n turn(s)</source>
        <translation><numerusform>Record Video:
%n turn</numerusform><numerusform>Record Video:
%n turns</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Executing a "%1" command took longer than expected. Currently the command has been pending for %n seconds.</source>
        <translation><numerusform>Executing a "%1" command took longer than expected. Currently the command has been pending for %n second.</numerusform><numerusform>Executing a "%1" command took longer than expected. Currently the command has been pending for %n seconds.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) moved into the project folders.</source>
        <translation><numerusform>%n picture moved into the project folders.</numerusform><numerusform>%n pictures moved into the project folders.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) of the shot had left the temporary folders without reaching the project folders; they were not finalised.</source>
        <translation><numerusform>%n picture of the shot had left the temporary folders without reaching the project folders; it was not finalised.</numerusform><numerusform>%n pictures of the shot had left the temporary folders without reaching the project folders; they were not finalised.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The workspace's temporary folders still hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</source>
        <translation><numerusform>The workspace's temporary folders still hold %n picture of a shot that was not finalized:
%1

At the next shot you can clean it up or keep it.</numerusform><numerusform>The workspace's temporary folders still hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The project database
%1
was created new, but the workspace already holds %n finalised product(s). The earlier database was moved or lost: earlier shots, VIN revisions and upload clean-ups are not known to it.</source>
        <translation><numerusform>The project database
%1
was created new, but the workspace already holds %n finalised product. The earlier database was moved or lost: earlier shots, VIN revisions and upload clean-ups are not known to it.</numerusform><numerusform>The project database
%1
was created new, but the workspace already holds %n finalised products. The earlier database was moved or lost: earlier shots, VIN revisions and upload clean-ups are not known to it.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The camera folder holds %n pictures, but this shot expected %1.
All %n pictures will be moved into the project folders.</source>
        <translation><numerusform>The camera folder holds %n picture, but this shot expected %1.
It will be moved into the project folders.</numerusform><numerusform>The camera folder holds %n pictures, but this shot expected %1.
All %n pictures will be moved into the project folders.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least one image.</source>
        <translation><numerusform>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n image but the configured method needs at least one image.</numerusform><numerusform>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least one image.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least %2 images.</source>
        <translation><numerusform>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n image but the configured method needs at least %2 images.</numerusform><numerusform>Post processing is not possible as there are not enough images in the source folder (%1) for the configured method.
The folder contains %n images but the configured method needs at least %2 images.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Clean up old uploads?

There are uploads that can be cleaned up (older than %n days) to recover disk space.</source>
        <translation><numerusform>Clean up old uploads?

There are uploads that can be cleaned up (older than %n day) to recover disk space.</numerusform><numerusform>Clean up old uploads?

There are uploads that can be cleaned up (older than %n days) to recover disk space.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The workspace's temporary folders hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</source>
        <translation><numerusform>The workspace's temporary folders hold %n picture of a shot that was not finalized:
%1

At the next shot you can clean it up or keep it.</numerusform><numerusform>The workspace's temporary folders hold %n pictures of a shot that was not finalized:
%1

At the next shot you can clean them up or keep them.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n shots per 360° rotation</source>
        <translation><numerusform>%n shot per 360° rotation</numerusform><numerusform>%n shots per 360° rotation</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n photos in manual mode</source>
        <translation><numerusform>%n photo in manual mode</numerusform><numerusform>%n photos in manual mode</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot needs light scene %1, but only %n light scenes are set up.
Please check the light scenes in the settings.</source>
        <translation><numerusform>This shot needs light scene %1, but only %n light scene is set up.
Please check the light scenes in the settings.</numerusform><numerusform>This shot needs light scene %1, but only %n light scenes are set up.
Please check the light scenes in the settings.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The turntable did not reach its return position (%1°) within %n seconds.
The pictures taken stay as they are. Please check the turntable and its connection before the next shot.</source>
        <translation><numerusform>The turntable did not reach its return position (%1°) within %n second.
The pictures taken stay as they are. Please check the turntable and its connection before the next shot.</numerusform><numerusform>The turntable did not reach its return position (%1°) within %n seconds.
The pictures taken stay as they are. Please check the turntable and its connection before the next shot.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 did not answer within %n seconds, so the shot was cancelled.
Please check the device and its connection, then start the shot again.</source>
        <translation><numerusform>%1 did not answer within %n second, so the shot was cancelled.
Please check the device and its connection, then start the shot again.</numerusform><numerusform>%1 did not answer within %n seconds, so the shot was cancelled.
Please check the device and its connection, then start the shot again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot would take no picture (%n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</source>
        <translation><numerusform>This shot would take no picture (%n layer).
Please set at least one picture and at least one layer in the settings and start the shot again.</numerusform><numerusform>This shot would take no picture (%n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>This shot would take no picture (%1, %n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</source>
        <translation><numerusform>This shot would take no picture (%1, %n layer).
Please set at least one picture and at least one layer in the settings and start the shot again.</numerusform><numerusform>This shot would take no picture (%1, %n layers).
Please set at least one picture and at least one layer in the settings and start the shot again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 for %2/%3, %n changed file(s)</source>
        <translation><numerusform>%1 for %2/%3, %n changed file</numerusform><numerusform>%1 for %2/%3, %n changed files</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) got the shot's metadata now.</source>
        <translation><numerusform>%n picture got the shot's metadata now.</numerusform><numerusform>%n pictures got the shot's metadata now.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left over in the temporary folders are links to files elsewhere:
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes the links out of the temporary folders; the files they lead to stay as they are. "Continue without cleaning up" leaves the links where they are. Please remove by hand those that do not belong there.</source>
        <translation><numerusform>%n file left over in the temporary folders is a link to a file elsewhere:
%1
A link is never finalized or uploaded, whichever you choose. "Clean up and continue" takes the link out of the temporary folders; the file it leads to stays as it is. "Continue without cleaning up" leaves the link where it is. Please remove it by hand if it does not belong there.</numerusform><numerusform>%n files left over in the temporary folders are links to files elsewhere:
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes the links out of the temporary folders; the files they lead to stay as they are. "Continue without cleaning up" leaves the links where they are. Please remove by hand those that do not belong there.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n link(s) left over in the temporary folders lead nowhere (what they name is not there):
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes them out of the temporary folders; "Continue without cleaning up" leaves them where they are.</source>
        <translation><numerusform>%n link left over in the temporary folders leads nowhere (what it names is not there):
%1
A link is never finalized or uploaded, whichever you choose. "Clean up and continue" takes it out of the temporary folders; "Continue without cleaning up" leaves it where it is.</numerusform><numerusform>%n links left over in the temporary folders lead nowhere (what they name is not there):
%1
Links are never finalized or uploaded, whichever you choose. "Clean up and continue" takes them out of the temporary folders; "Continue without cleaning up" leaves them where they are.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Until then, %n upload package(s) of an earlier finalisation of %1 / %2 wait in the upload queue.</source>
        <translation><numerusform>Until then, %n upload package of an earlier finalisation of %1 / %2 waits in the upload queue.</numerusform><numerusform>Until then, %n upload packages of an earlier finalisation of %1 / %2 wait in the upload queue.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 does not run, and %n images of this shot are not freed from their background.
Start %1 to free them, then try again.</source>
        <translation><numerusform>Can't finalize shot: %1 does not run, and %n image of this shot is not freed from its background.
Start %1 to free it, then try again.</numerusform><numerusform>Can't finalize shot: %1 does not run, and %n images of this shot are not freed from their background.
Start %1 to free them, then try again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images of this shot are not freed from their background.
Please free them in %1, then try again, or cancel the shot.</source>
        <translation><numerusform>Can't finalize shot: %1 is not busy, but %n image of this shot is not freed from its background.
Please free it in %1, then try again, or cancel the shot.</numerusform><numerusform>Can't finalize shot: %1 is not busy, but %n images of this shot are not freed from their background.
Please free them in %1, then try again, or cancel the shot.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now and is handed them; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>%1 does not run, and %n image of the shot under way is not freed from its background yet. %1 is started again now and is handed it; once it is freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</numerusform><numerusform>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now and is handed them; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now: please free them with it; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>%1 does not run, and %n image of the shot under way is not freed from its background yet. %1 is started again now: please free it with it; once it is freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</numerusform><numerusform>%1 does not run, and %n images of the shot under way are not freed from their background yet. %1 is started again now: please free them with it; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again, which is handed the pictures it has not freed; the shot can be finalized once they are freed.</source>
        <translation><numerusform>%1 ended before it had freed the pictures of this shot from their background: %n image is not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again, which is handed the picture it has not freed; the shot can be finalized once it is freed.</numerusform><numerusform>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again, which is handed the pictures it has not freed; the shot can be finalized once they are freed.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again; then free the remaining pictures with it.</source>
        <translation><numerusform>%1 ended before it had freed the pictures of this shot from their background: %n image is not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again; then free the remaining picture with it.</numerusform><numerusform>%1 ended before it had freed the pictures of this shot from their background: %n images are not freed yet.
Once the shot's pictures are taken, press Finalize: it starts %1 again; then free the remaining pictures with it.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: in its automatic mode it took them as images it had seen before.
Hand them to %1 to free them, then try again.</source>
        <translation><numerusform>Can't finalize shot: %1 is not busy, but %n image is not freed from its background: in its automatic mode it took it as an image it had seen before.
Hand it to %1 to free it, then try again.</numerusform><numerusform>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: in its automatic mode it took them as images it had seen before.
Hand them to %1 to free them, then try again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images of this shot that it was handed are still not freed from their background.
Please free them in %1, then try again, or cancel the shot.</source>
        <translation><numerusform>Can't finalize shot: %1 is not busy, but %n image of this shot that it was handed is still not freed from its background.
Please free it in %1, then try again, or cancel the shot.</numerusform><numerusform>Can't finalize shot: %1 is not busy, but %n images of this shot that it was handed are still not freed from their background.
Please free them in %1, then try again, or cancel the shot.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The connection to %1 was lost while %1 runs on, and %n images of the shot under way are not freed from their background yet. The connection is being made again; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</source>
        <translation><numerusform>The connection to %1 was lost while %1 runs on, and %n image of the shot under way is not freed from its background yet. The connection is being made again; once it is freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</numerusform><numerusform>The connection to %1 was lost while %1 runs on, and %n images of the shot under way are not freed from their background yet. The connection is being made again; once they are freed, the shot is complete and can be finalized.
This start is not carried out: the shot under way keeps its pictures.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n of these images were left over in the camera folder from an earlier shot that was not finalized.</source>
        <translation><numerusform>%n of these images was left over in the camera folder from an earlier shot that was not finalized.</numerusform><numerusform>%n of these images were left over in the camera folder from an earlier shot that was not finalized.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The connection could not be made again within %n seconds, although %1 runs on: it may hang. It is being tried again now; if it does not come back, please restart %1.</source>
        <translation><numerusform>The connection could not be made again within %n second, although %1 runs on: it may hang. It is being tried again now; if it does not come back, please restart %1.</numerusform><numerusform>The connection could not be made again within %n seconds, although %1 runs on: it may hang. It is being tried again now; if it does not come back, please restart %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>These images were left over in the camera folder from an earlier shot that was not finalized.</source>
        <translation><numerusform>This image was left over in the camera folder from an earlier shot that was not finalized.</numerusform><numerusform>These images were left over in the camera folder from an earlier shot that was not finalized.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: their results cannot be written into the folder "%2" (%3).
Make room on its disk or make the folder writable, then hand them to %1 again.</source>
        <translation><numerusform>Can't finalize shot: %1 is not busy, but %n image is not freed from its background: its result cannot be written into the folder "%2" (%3).
Make room on its disk or make the folder writable, then hand it to %1 again.</numerusform><numerusform>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: their results cannot be written into the folder "%2" (%3).
Make room on its disk or make the folder writable, then hand them to %1 again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: the results %2 are not whole pictures.
Hand them to %1 again to free them, then try again.</source>
        <translation><numerusform>Can't finalize shot: %1 is not busy, but %n image is not freed from its background: the result %2 is not a whole picture.
Hand it to %1 again to free it, then try again.</numerusform><numerusform>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: the results %2 are not whole pictures.
Hand them to %1 again to free them, then try again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" carry the name of no picture of this shot: %2.</source>
        <translation><numerusform>%n file in the folder "%1" carries the name of no picture of this shot: %2.</numerusform><numerusform>%n files in the folder "%1" carry the name of no picture of this shot: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are copies of camera pictures of this shot, not their results: %2.</source>
        <translation><numerusform>%n file in the folder "%1" is a copy of a camera picture of this shot, not its result: %2.</numerusform><numerusform>%n files in the folder "%1" are copies of camera pictures of this shot, not their results: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" were there before the pictures of this shot were taken: %2.</source>
        <translation><numerusform>%n file in the folder "%1" was there before the pictures of this shot were taken: %2.</numerusform><numerusform>%n files in the folder "%1" were there before the pictures of this shot were taken: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n results of detail pictures in the folder "%1" are not whole pictures: %2.</source>
        <translation><numerusform>%n result of a detail picture in the folder "%1" is not a whole picture: %2.</numerusform><numerusform>%n results of detail pictures in the folder "%1" are not whole pictures: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n camera pictures of this shot are empty or cut short: %1.</source>
        <translation><numerusform>%n camera picture of this shot is empty or cut short: %1.</numerusform><numerusform>%n camera pictures of this shot are empty or cut short: %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 saved broken results of %n camera pictures of this shot twice: %2.</source>
        <translation><numerusform>%1 saved broken results of %n camera picture of this shot twice: %2.</numerusform><numerusform>%1 saved broken results of %n camera pictures of this shot twice: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>They cannot be freed from their background and are not handed to %1.
The shot can be filed without their %n positions, which stay empty in the project folders while the pictures stay in the folder "%2", or the pictures of the shot can be cleaned up.</source>
        <translation><numerusform>They cannot be freed from their background and are not handed to %1.
The shot can be filed without their %n position, which stays empty in the project folders while the pictures stay in the folder "%2", or the pictures of the shot can be cleaned up.</numerusform><numerusform>They cannot be freed from their background and are not handed to %1.
The shot can be filed without their %n positions, which stay empty in the project folders while the pictures stay in the folder "%2", or the pictures of the shot can be cleaned up.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: %1 took them up, but no result of them is in the folder "%2" (%3).
Hand them to %1 again to free them, then try again.</source>
        <translation><numerusform>Can't finalize shot: %1 is not busy, but %n image is not freed from its background: %1 took it up, but no result of it is in the folder "%2" (%3).
Hand it to %1 again to free it, then try again.</numerusform><numerusform>Can't finalize shot: %1 is not busy, but %n images are not freed from their background: %1 took them up, but no result of them is in the folder "%2" (%3).
Hand them to %1 again to free them, then try again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The camera did not deliver %n of this shot's pictures: it missed a trigger.
The pictures after a missed one may be paired with the wrong position. File the pictures that came, or cancel the shot and shoot it again.</source>
        <translation><numerusform>The camera did not deliver %n of this shot's pictures: it missed a trigger.
The pictures after a missed one may be paired with the wrong position. File the pictures that came, or cancel the shot and shoot it again.</numerusform><numerusform>The camera did not deliver %n of this shot's pictures: it missed triggers.
The pictures after a missed one may be paired with the wrong position. File the pictures that came, or cancel the shot and shoot it again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results of this shot's pictures and were moved to the folder "%2" before its web spin was made: %3.
They are not filed with the shot.</source>
        <translation><numerusform>%n file in the folder "%1" is no result of this shot's pictures and was moved to the folder "%2" before its web spin was made: %3.
It is not filed with the shot.</numerusform><numerusform>%n files in the folder "%1" are no results of this shot's pictures and were moved to the folder "%2" before its web spin was made: %3.
They are not filed with the shot.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>There is nothing to finalize: the last shot was filed without %n of its pictures, which stay in the folder "%1": %2.
The next shot moves them to the folder "%3"; no shot takes their positions.</source>
        <translation><numerusform>There is nothing to finalize: the last shot was filed without %n of its pictures, which stays in the folder "%1": %2.
The next shot moves it to the folder "%3"; no shot takes its position.</numerusform><numerusform>There is nothing to finalize: the last shot was filed without %n of its pictures, which stay in the folder "%1": %2.
The next shot moves them to the folder "%3"; no shot takes their positions.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures came into the camera folder after the last shot had ended: %1.
They belong to no shot and were moved to the folder "%2"; this shot counts only its own pictures.</source>
        <translation><numerusform>%n picture came into the camera folder after the last shot had ended: %1.
It belongs to no shot and was moved to the folder "%2"; this shot counts only its own pictures.</numerusform><numerusform>%n pictures came into the camera folder after the last shot had ended: %1.
They belong to no shot and were moved to the folder "%2"; this shot counts only its own pictures.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The last shot was filed without %n of its pictures: %1.
They were moved to the folder "%2"; no other shot takes their positions.</source>
        <translation><numerusform>The last shot was filed without %n of its pictures: %1.
It was moved to the folder "%2"; no other shot takes its position.</numerusform><numerusform>The last shot was filed without %n of its pictures: %1.
They were moved to the folder "%2"; no other shot takes their positions.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures of no shot could not be moved out of the camera folder: %1.
They would be counted with this shot: please cancel it, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n picture of no shot could not be moved out of the camera folder: %1.
It would be counted with this shot: please cancel it, remove it from the folder and start the shot again.</numerusform><numerusform>%n pictures of no shot could not be moved out of the camera folder: %1.
They would be counted with this shot: please cancel it, remove them from the folder and start the shot again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is handed to %3 again and nothing is filed, so that no result goes to another position.
Give each result the name of its position's first camera picture, then try again, or clean up the pictures of the shot and shoot it again.</source>
        <translation><numerusform>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n position of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is handed to %3 again and nothing is filed, so that no result goes to another position.
Give each result the name of its position's first camera picture, then try again, or clean up the pictures of the shot and shoot it again.</numerusform><numerusform>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is handed to %3 again and nothing is filed, so that no result goes to another position.
Give each result the name of its position's first camera picture, then try again, or clean up the pictures of the shot and shoot it again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are second results of pictures of this shot, beside the result filed: not whole, not named after the pair's first picture, or older: %2.</source>
        <translation><numerusform>%n file in the folder "%1" is a second result of a picture of this shot, beside the result filed: not whole, not named after the pair's first picture, or older: %2.</numerusform><numerusform>%n files in the folder "%1" are second results of pictures of this shot, beside the result filed: not whole, not named after the pair's first picture, or older: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 made results of %n of them from what it could read: %2.
These are no whole products and are not filed with the shot. The shot can be filed without their positions, which stay empty in the project folders while the pictures stay in the folder "%3" and the results are moved to the folder "%4", or the pictures of the shot can be cleaned up.</source>
        <translation><numerusform>%1 made a result of %n of them from what it could read: %2.
It is no whole product and is not filed with the shot. The shot can be filed without its position, which stays empty in the project folders while the picture stays in the folder "%3" and the result is moved to the folder "%4", or the pictures of the shot can be cleaned up.</numerusform><numerusform>%1 made results of %n of them from what it could read: %2.
These are no whole products and are not filed with the shot. The shot can be filed without their positions, which stay empty in the project folders while the pictures stay in the folder "%3" and the results are moved to the folder "%4", or the pictures of the shot can be cleaned up.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: Waiting for images from %1.
Please wait for all remaining (%n) images to finish background removal before trying again.</source>
        <translation><numerusform>Can't finalize shot: Waiting for images from %1.
Please wait for the remaining (%n) image to finish background removal before trying again.</numerusform><numerusform>Can't finalize shot: Waiting for images from %1.
Please wait for all remaining (%n) images to finish background removal before trying again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: Waiting for images.
Please wait for all remaining (%n) images to finish transferring before trying again.</source>
        <translation><numerusform>Can't finalize shot: Waiting for images.
Please wait for the remaining (%n) image to finish transferring before trying again.</numerusform><numerusform>Can't finalize shot: Waiting for images.
Please wait for all remaining (%n) images to finish transferring before trying again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the connection to %1 was lost while %1 runs on, and is being made again.
Please wait for all remaining (%n) images to finish background removal before trying again.</source>
        <translation><numerusform>Can't finalize shot: the connection to %1 was lost while %1 runs on, and is being made again.
Please wait for the remaining (%n) image to finish background removal before trying again.</numerusform><numerusform>Can't finalize shot: the connection to %1 was lost while %1 runs on, and is being made again.
Please wait for all remaining (%n) images to finish background removal before trying again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is filed, so that no result goes to another position.
Hand every position to %3 again (the results there now are moved to the folder "%4" as they are), give each result the name of its position's first camera picture, or clean up the pictures of the shot and shoot it again.</source>
        <translation><numerusform>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n position of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is filed, so that no result goes to another position.
Hand every position to %3 again (the results there now are moved to the folder "%4" as they are), give each result the name of its position's first camera picture, or clean up the pictures of the shot and shoot it again.</numerusform><numerusform>Can't finalize shot: the folder "%1" holds %2 results of %3 for the %n positions of this shot, and they do not carry the names of its camera pictures: their order cannot tell which position lacks its result, or which result is a second one. Nothing is filed, so that no result goes to another position.
Hand every position to %3 again (the results there now are moved to the folder "%4" as they are), give each result the name of its position's first camera picture, or clean up the pictures of the shot and shoot it again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Can't finalize shot: the camera delivered %1 pictures for the %2 triggers of this shot, and the shot before it still owed %n of its pictures. Which of them came late for the shot before cannot be told: neither the order they came in nor the camera's names tell it. In doubt: %3.
Nothing is filed, so that no picture of another product goes into this one and none of its own to another position: clean up the pictures of this shot and shoot it again, or cancel.</source>
        <translation><numerusform>Can't finalize shot: the camera delivered %1 pictures for the %2 triggers of this shot, and the shot before it still owed %n of its pictures. Which one of them came late for the shot before cannot be told: neither the order they came in nor the camera's names tell it. In doubt: %3.
Nothing is filed, so that no picture of another product goes into this one and none of its own to another position: clean up the pictures of this shot and shoot it again, or cancel.</numerusform><numerusform>Can't finalize shot: the camera delivered %1 pictures for the %2 triggers of this shot, and the shot before it still owed %n of its pictures. Which of them came late for the shot before cannot be told: neither the order they came in nor the camera's names tell it. In doubt: %3.
Nothing is filed, so that no picture of another product goes into this one and none of its own to another position: clean up the pictures of this shot and shoot it again, or cancel.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are named after the second picture of a pair of this shot: made of pictures paired otherwise, they are no results of its positions: %2.</source>
        <translation><numerusform>%n file in the folder "%1" is named after the second picture of a pair of this shot: made of pictures paired otherwise, it is no result of its positions: %2.</numerusform><numerusform>%n files in the folder "%1" are named after the second picture of a pair of this shot: made of pictures paired otherwise, they are no results of its positions: %2.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The folder "%1" holds %n files of a web-spin export that did not finish (%2 ended during it, or stopped half way): it has no index.html.</source>
        <translation><numerusform>The folder "%1" holds %n file of a web-spin export that did not finish (%2 ended during it, or stopped half way): it has no index.html.</numerusform><numerusform>The folder "%1" holds %n files of a web-spin export that did not finish (%2 ended during it, or stopped half way): it has no index.html.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The folder "%1" holds a web spin that no export of this shot wrote (%n files): the web spin of a shot that ended before, or one written over this shot's.</source>
        <translation><numerusform>The folder "%1" holds a web spin that no export of this shot wrote (%n file): the web spin of a shot that ended before, or one written over this shot's.</numerusform><numerusform>The folder "%1" holds a web spin that no export of this shot wrote (%n files): the web spin of a shot that ended before, or one written over this shot's.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The web spin in the folder "%1" holds %n frames, but %2 positions of this shot are filed.</source>
        <translation><numerusform>The web spin in the folder "%1" holds %n frame, but %2 positions of this shot are filed.</numerusform><numerusform>The web spin in the folder "%1" holds %n frames, but %2 positions of this shot are filed.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The web spin in the folder "%1" was not made of the %n positions of this shot that are filed.</source>
        <translation><numerusform>The web spin in the folder "%1" was not made of the %n position of this shot that is filed.</numerusform><numerusform>The web spin in the folder "%1" was not made of the %n positions of this shot that are filed.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>It lacks %n of them, or has them as they were before: %1.</source>
        <translation><numerusform>It lacks %n of them, or has it as it was before: %1.</numerusform><numerusform>It lacks %n of them, or has them as they were before: %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>It holds %n pictures that are not filed: %1.</source>
        <translation><numerusform>It holds %n picture that is not filed: %1.</numerusform><numerusform>It holds %n pictures that are not filed: %1.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures the camera delivered late for the last shot came among this shot's: %1.
The last shot was filed or ended without them; they belong to no shot and were moved to the folder "%2". This shot counts only its own pictures.</source>
        <translation><numerusform>%n picture the camera delivered late for the last shot came among this shot's: %1.
The last shot was filed or ended without it; it belongs to no shot and was moved to the folder "%2". This shot counts only its own pictures.</numerusform><numerusform>%n pictures the camera delivered late for the last shot came among this shot's: %1.
The last shot was filed or ended without them; they belong to no shot and were moved to the folder "%2". This shot counts only its own pictures.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files came into the folder "%1" while the last shot was filed: %2.
They are no results of any shot and were moved to the folder "%3".</source>
        <translation><numerusform>%n file came into the folder "%1" while the last shot was filed: %2.
It is no result of any shot and was moved to the folder "%3".</numerusform><numerusform>%n files came into the folder "%1" while the last shot was filed: %2.
They are no results of any shot and were moved to the folder "%3".</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files came into the folder "%1" while the last shot was filed and could not be moved out of it: %2.
They are no results of this shot: please cancel it, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n file came into the folder "%1" while the last shot was filed and could not be moved out of it: %2.
It is no result of this shot: please cancel it, remove the file from the folder and start the shot again.</numerusform><numerusform>%n files came into the folder "%1" while the last shot was filed and could not be moved out of it: %2.
They are no results of this shot: please cancel it, remove them from the folder and start the shot again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures kept in the camera folder from before this shot have no partner among the pictures kept: %1.
This shot takes its pictures in pairs, and paired with its own they would put every pair one picture off: they were moved to the folder "%2" and take no position of this shot.</source>
        <translation><numerusform>%n picture kept in the camera folder from before this shot has no partner among the pictures kept: %1.
This shot takes its pictures in pairs, and paired with its own it would put every pair one picture off: it was moved to the folder "%2" and takes no position of this shot.</numerusform><numerusform>%n pictures kept in the camera folder from before this shot have no partner among the pictures kept: %1.
This shot takes its pictures in pairs, and paired with its own they would put every pair one picture off: they were moved to the folder "%2" and take no position of this shot.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n pictures kept in the camera folder from before this shot have no partner and could not be moved out of it: %1.
Paired with this shot's own pictures they would put every pair one picture off: please cancel the shot, remove them from the folder and start the shot again.</source>
        <translation><numerusform>%n picture kept in the camera folder from before this shot has no partner and could not be moved out of it: %1.
Paired with this shot's own pictures it would put every pair one picture off: please cancel the shot, remove it from the folder and start the shot again.</numerusform><numerusform>%n pictures kept in the camera folder from before this shot have no partner and could not be moved out of it: %1.
Paired with this shot's own pictures they would put every pair one picture off: please cancel the shot, remove them from the folder and start the shot again.</numerusform></translation>
    </message>
</context>
<context>
    <name>file_copier</name>
    <message numerus="yes">
        <source>The finalisation of %1 / %2 was interrupted and cannot be completed yet: %n file(s) could not be moved into
%3

Nothing else is finalized or started until they can, so that no picture goes to another product or over a finalised one. Please make sure the folder can be written and its disk has room, then try again.</source>
        <translation><numerusform>The finalisation of %1 / %2 was interrupted and cannot be completed yet: %n file could not be moved into
%3

Nothing else is finalized or started until it can, so that no picture goes to another product or over a finalised one. Please make sure the folder can be written and its disk has room, then try again.</numerusform><numerusform>The finalisation of %1 / %2 was interrupted and cannot be completed yet: %n files could not be moved into
%3

Nothing else is finalized or started until they can, so that no picture goes to another product or over a finalised one. Please make sure the folder can be written and its disk has room, then try again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation><numerusform>... and %n more</numerusform><numerusform>... and %n more</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) of the finalised shot %1 / %2 still lack the shot's metadata (user comment and copyright): it could not be written into them yet. If you finalize now, it is not tried again.

Finalize anyway?</source>
        <translation><numerusform>%n picture of the finalised shot %1 / %2 still lacks the shot's metadata (user comment and copyright): it could not be written into it yet. If you finalize now, it is not tried again.

Finalize anyway?</numerusform><numerusform>%n pictures of the finalised shot %1 / %2 still lack the shot's metadata (user comment and copyright): it could not be written into them yet. If you finalize now, it is not tried again.

Finalize anyway?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) in the temporary folders are links to files elsewhere, not pictures of the shot. They were not finalised and stay where they are:
%1</source>
        <translation><numerusform>%n file in the temporary folders is a link to a file elsewhere, not a picture of the shot. It was not finalised and stays where it is:
%1</numerusform><numerusform>%n files in the temporary folders are links to files elsewhere, not pictures of the shot. They were not finalised and stay where they are:
%1</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The %n picture(s) it had not moved yet were moved into the workspace's "Cleanup" folder, where nothing is replaced.</source>
        <translation><numerusform>The %n picture it had not moved yet was moved into the workspace's "Cleanup" folder, where nothing is replaced.</numerusform><numerusform>The %n pictures it had not moved yet were moved into the workspace's "Cleanup" folder, where nothing is replaced.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>The shot's metadata (user comment and copyright) could not be written into %n picture(s); they were finalised without it.</source>
        <translation><numerusform>The shot's metadata (user comment and copyright) could not be written into %n picture; it was finalised without it.</numerusform><numerusform>The shot's metadata (user comment and copyright) could not be written into %n pictures; they were finalised without it.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n link(s) in the %1 data lead to files elsewhere: they were moved with the data into
%2
but are not uploaded:
%3</source>
        <translation><numerusform>%n link in the %1 data leads to a file elsewhere: it was moved with the data into
%2
but is not uploaded:
%3</numerusform><numerusform>%n links in the %1 data lead to files elsewhere: they were moved with the data into
%2
but are not uploaded:
%3</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation><numerusform>%n minute</numerusform><numerusform>%n minutes</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation><numerusform>%n second</numerusform><numerusform>%n seconds</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation><numerusform>%1 and %n more</numerusform><numerusform>%1 and %n more</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results of this shot and could not be moved into the folder "%2": %3.
The web spin is made of every file in that folder, so it is not made now. Please move them out of the folder, then start the web-spin processing again.</source>
        <translation><numerusform>%n file in the folder "%1" is no result of this shot and could not be moved into the folder "%2": %3.
The web spin is made of every file in that folder, so it is not made now. Please move it out of the folder, then start the web-spin processing again.</numerusform><numerusform>%n files in the folder "%1" are no results of this shot and could not be moved into the folder "%2": %3.
The web spin is made of every file in that folder, so it is not made now. Please move them out of the folder, then start the web-spin processing again.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n files in the folder "%1" are no results this shot can file: %2.
The web spin is made of every file in that folder, so it is not made now. Press Finalize, which names them and says why, then start the web-spin processing again.</source>
        <translation><numerusform>%n file in the folder "%1" is no result this shot can file: %2.
The web spin is made of every file in that folder, so it is not made now. Press Finalize, which names it and says why, then start the web-spin processing again.</numerusform><numerusform>%n files in the folder "%1" are no results this shot can file: %2.
The web spin is made of every file in that folder, so it is not made now. Press Finalize, which names them and says why, then start the web-spin processing again.</numerusform></translation>
    </message>
</context>
<context>
    <name>tarsken_media_service_package</name>
    <message numerus="yes">
        <source>%n files failed to upload.</source>
        <translation><numerusform>%n file failed to upload.</numerusform><numerusform>%n files failed to upload.</numerusform></translation>
    </message>
</context>
</TS>
