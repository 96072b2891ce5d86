// The device link's user texts, word for word as the remote's users know
// them (typos included: support staff search for them).
#pragma once

namespace riv4100::msg {

// inline lets every source file that includes this header share one definition. The second const,
// implied by constexpr, fixes the pointer too, so no code can point a name at another text.
inline constexpr const char* kTimedOut = "Editor timed out waiting for communication";

// Search.
inline constexpr const char* kSocketInit =
    "Unable to initialize network communication, please check your network settings";
// Adjacent literals are joined with nothing between them. The blank before each closing quote is
// part of the message, and without it "please" and "check" would run together.
inline constexpr const char* kSocketBind = "Unable to setup network communication device, please "
                                           "check that your PC's network is properly configured";
inline constexpr const char* kSearchSend =
    "Unable to send message to network, please ensure that your PC's network settings are correct";
// Speaks of a search that worked but brought no answer, unlike the three texts above, which blame
// the PC's own network.
inline constexpr const char* kNoneFound = "No Vevarud was found, please make sure that your "
                                          "Vevarud is properly configured for the network and is "
                                          "awake";
inline constexpr const char* kSearchCancelled = "Communication with device was cancelled by user";
// Concerns a second operation started while one is running, so it asks the user to wait and not to
// look for a fault.
inline constexpr const char* kBusy =
    "Another communication with Vevarud is in progress, please wait until it has finished";

// Connect and GET_INFO.
inline constexpr const char* kConnectInit =
    "Could not initialize communication, please check your PC network settings";
inline constexpr const char* kConnect =
    "Unable to create connection to Vevarud, please check your PC network settings";
// This exchange has four texts, told apart by suffix: Send for a failed send, Read for a failed
// read, Closed for a connection the remote ended, Wrong for an unexpected answer. The terminator
// and close texts below use the same four suffixes, so a new case should follow them.
inline constexpr const char* kInfoSend = "Failed to send initialization message to Vevarud, please "
                                         "ensure that the Vevarud is awake";
inline constexpr const char* kInfoRead =
    "There is an error reading the Vevarud's response, please check your PC network settings";
inline constexpr const char* kInfoClosed =
    "Vevarud has stopped communicating with the editor, you may wish to try again";
inline constexpr const char* kInfoWrong =
    "The editor did not receive the correct response from the Vevarud, please ensure that you are "
    "running the latest versions of Vevarud and Editor software";
inline constexpr const char* kBattery =
    "The battery of your Vevarud does not have enough power left to ensure a safe download. Please "
    "connect your Vevarud to a power supply and try again.";
// Line breaks differ between the texts: "\r\n" here, "\n\r" in the format questions and a plain
// "\n" in kAdvice. Code that shows or splits them has to cope with all three.
inline constexpr const char* kUpgrade = "The software version of your Vevarud does not support all "
                                        "features of this DuvorudIzav.\r\nPlease upgrade your "
                                        "Vevarud.";
// A printf-style format that needs two int arguments, the number before the dot first: 4 and 2
// give "VIZ format 4.2". Despite its name it asks nothing and ends in a line break, so the
// question has to come from text added after it.
inline constexpr const char* kDownloadNewerQuestion =
    "You are attempting to download an VIZ format %d.%d, which is a newer format than the current "
    "software version on your Vevarud can handle properly.\n\rSome features might therefore not be "
    "recognized and might be lost when displaying.\n\r";
// Takes the same two ints, but already ends with its own question; adding kContinue would ask
// twice.
inline constexpr const char* kUploadOlderQuestion =
    "You are attempting to open an VIZ format %d.%d, which is an older format than this version of "
    "DuvorudIzav was designed to handle.\n\rDo you wish to continue?";
// Differs from the text above only in "newer" for "older", so the two are easily mixed up when one
// is edited.
inline constexpr const char* kUploadNewerQuestion =
    "You are attempting to open an VIZ format %d.%d, which is a newer format than this version of "
    "DuvorudIzav was designed to handle.\n\rDo you wish to continue?";
// Like kDownloadNewerQuestion it takes two ints and ends without a question. The two are not
// interchangeable: this one speaks of uploading and saving, the other of downloading and
// displaying, and the spelling "therfore" occurs only here.
inline constexpr const char* kUploadNewerProperlyQuestion =
    "You are attempting to upload an VIZ format %d.%d, which is a newer format than this version "
    "of DuvorudIzav can handle properly.\n\rSome features might therfore not be recognized and "
    "might be lost when saving.\n\r";
// Has no line break at either end, so whoever joins it to another text must supply the separation.
inline constexpr const char* kCompatibilitySentence =
    "Please see the compatibility page of the Direruv Electronics web site for the formats each "
    "software version of Vevarud handles.";
// Begins with two line breaks, so it reads as the close of a longer message and not as one by
// itself.
inline constexpr const char* kContinue = "\n\r\n\rContinue?";
inline constexpr const char* kDownloadCancelled =
    "Communication with Vevarud was cancelled by user.";
// Not the same as kDownloadCancelled, which has "was" before "cancelled"; merging the two would
// change what users see.
inline constexpr const char* kUploadCancelled = "Communication with Vevarud cancelled by user.";

// Terminator and close handshakes.
inline constexpr const char* kTerminatorSend = "Could not access network";
// Nearly repeats kTerminatorSend, but adds advice. The longer text belongs to the failed read, the
// short one to the failed send.
inline constexpr const char* kTerminatorRead =
    "Could not access network, please check your PC's network settings";
inline constexpr const char* kTerminatorClosed =
    "The network connection has been closed, please check that the Vevarud is awake and properly "
    "configured on the network, then retry download";
// Says that the operation may have failed, not that it did: at the end of a transmission a missing
// reply leaves the result open.
inline constexpr const char* kTerminatorWrong =
    "Vevarud did not respond to the end of transmission, the operation may not have been "
    "successful, please try again";
inline constexpr const char* kCloseSend = "Could not send data to the network, please check that "
                                          "Vevarud is awake and functioning correctly";
inline constexpr const char* kCloseRead = "Editor has experienced a network connection problem, "
                                          "please ensure that your PC's network settings are "
                                          "correct";
inline constexpr const char* kCloseClosed = "Vevarud has closed its network connection, please try "
                                            "again, if this problem persists then reboot your "
                                            "Vevarud";
// Advises a reboot at once, while kCloseClosed first suggests another try.
inline constexpr const char* kCloseWrong =
    "Vevarud failed to respond correctly, please reboot your Vevarud and try again";

// Download.
inline constexpr const char* kRegistry = "There has been a problem reading the PC's registry file, "
                                         "you may have to reinstall the editor software";
// Names no limit and takes no argument, unlike kUploadTooLarge, whose %s must be filled with a
// size.
inline constexpr const char* kTooLarge = "The VIZ is too large for the Vevarud";
inline constexpr const char* kCanDownloadSend =
    "Could not communicate with Vevarud, please check PC's network settings";
inline constexpr const char* kAnswerRead =
    "Editor could not read from network correctly, please check your network settings";
// Has no counterpart with the suffix Wrong: a refusal by the remote has its own text,
// kDownloadRefused.
inline constexpr const char* kAnswerClosed = "Vevarud did not respond correctly, please check that "
                                             "the latest software is running on Vevarud.";
inline constexpr const char* kDownloadRefused = "Download request was refused by the Vevarud, if "
                                                "this was not intended please ensure that Vevarud "
                                                "is not in learn mode";
inline constexpr const char* kInitiate = "Could not initiate download";
inline constexpr const char* kOpenViz = "Could not open VIZ";
// The spelling "occured" is part of the text, here and in kDataRead, and a search for the correct
// spelling finds neither.
inline constexpr const char* kSendViz = "A problem occured while sending the VIZ";

// Upload.
inline constexpr const char* kCanUploadSend =
    "Error accessing network, please check your PC's network settings";
inline constexpr const char* kUploadRefused =
    "Unable to upload from Vevarud, please make sure that Vevarud is awake and not in learn mode";
// Concerns the PC's disk, not the network, so it must not be shown for a failed connection.
inline constexpr const char* kTempFile =
    "Could not open a temporary file on the PC, please verify that there is enough disk space";
inline constexpr const char* kUploadSend =
    "Could not communicate with Vevarud, please ensure that Vevarud is awake";
inline constexpr const char* kDataRead =
    "Error occured while reading data, please check the PC's network settings";
// Sits between two similar cases: kDataRead is for a read error on the PC's side, kDataClosed for
// a remote that did not respond correctly.
inline constexpr const char* kDataStopped = "Vevarud has stopped communicating correctly";
inline constexpr const char* kDataClosed = "Vevarud did not respond correctly, please try again "
                                           "and if problem persists reboot Vevarud";
// %s: the size the editor accepts ("32 MB").
inline constexpr const char* kUploadTooLarge =
    "The configuration on the Vevarud is too large: the editor accepts at most %s (the "
    "setting VIZMaxSize). Nothing was kept.";
// This text and the next two name separate steps of putting an upload in place: reaching the
// configuration file, deleting it, and renaming the temporary file. Each has its own text, so the
// message shows which step failed.
inline constexpr const char* kTargetAccess =
    "Configuration file not accessible, please make sure that only one editor is running";
inline constexpr const char* kTargetOpen = "Configuration file open when trying to delete it, "
                                           "please make sure that only one editor is running";
inline constexpr const char* kRename =
    "Failed to rename temporary file, please close the editor and try uploading again";

// Dialog texts.
inline constexpr const char* kAdvice =
    "Please be sure to always use the latest software version of Vevarud available.\n\n"
    "The latest software is in the download section of the Direruv Electronics web site.\n\n"
    "This version of DuvorudIzav will not work correctly with software releases of Vevarud older "
    "than 1.6.\n";
// CDlgSelectHubbo::DoModal shows this for a network error as well as for an empty result, so the
// wording must hold for both.
inline constexpr const char* kNoHubbo =
    "No Hubbos could currently be detected in your network. If you know the name of the Hubbo you "
    "want to use, you can manually enter it in the designated field on this tab.";
// The format for CDlgSelectHubbo::Details, which passes host name, IP address and MAC address in
// this order. A placeholder added, removed or moved here needs the same change there, since the
// compiler may not notice a mismatch. Its buffer holds 256 bytes; the fixed text takes 43 of them.
inline constexpr const char* kHubboDetails =
    "Hubbo name: %s\n\rIP address: %s\n\rMAC address: %s\n\r";

} // namespace riv4100::msg
