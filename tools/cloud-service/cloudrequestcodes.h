/*
 * Names the numbers that index the request table and key the service's handler map. Each value has
 * to agree with the code at the start of the matching table line, so a number changed here alone
 * would send a request to the wrong handler. Codes 1 and 50 have no name here, yet the table needs
 * a line for them as well.
 */
#pragma once

// Request codes of the request table, by what the client asks for.
namespace CloudRequestCodes {

constexpr int kLocation = 0;
constexpr int kLogout = 2;
constexpr int kBuddies = 3;
constexpr int kProjects = 4;
constexpr int kChats = 5;
constexpr int kPoll = 6;
constexpr int kSetPublic = 7;
constexpr int kTraffic = 8;
constexpr int kVendor = 9;
constexpr int kSetVendor = 10;
constexpr int kToken = 11;
constexpr int kTextPair = 12;
constexpr int kMediaUploaded = 13;
constexpr int kRegister = 14;
constexpr int kRemoveFolder = 15;
constexpr int kUnregister = 16;
constexpr int kLogin = 17;
constexpr int kSetMeta = 18;
constexpr int kMeta = 19;
constexpr int kProjectMembers = 20;
constexpr int kSearchUsers = 21;
constexpr int kPeerAddress = 22;
constexpr int kCreateProject = 23;
constexpr int kDeleteProject = 24;
constexpr int kSetProjectMeta = 25;
constexpr int kConnectBuddy = 26;
constexpr int kRemoveBuddy = 27;
constexpr int kAddMember = 28;
constexpr int kRemoveMember = 29;
constexpr int kCreateChat = 30;
constexpr int kChatLine = 31;
constexpr int kChatEntries = 32;
constexpr int kUserById = 33;
constexpr int kUserByName = 34;
constexpr int kSendMessage = 35;
constexpr int kDownloadAddress = 36;
constexpr int kUploadAddress = 37;
constexpr int kFileSize = 38;
constexpr int kFileContent = 39;
constexpr int kDeleteFile = 40;
constexpr int kFolderSize = 41;
constexpr int kFileExists = 42;
constexpr int kTestPath = 43;
constexpr int kListFiles = 44;
constexpr int kListFolders = 45;
constexpr int kSyncProject = 46;
constexpr int kPutFile = 47;
// The multipart envelope's template, not a request of its own.
constexpr int kMultipartEnvelope = 48;
constexpr int kQuota = 49;
// The highest code the table holds: with kRequestCount at 52 the range check in
// CloudRequestTable::parse() accepts 0 to 51, so a further code needs a larger count.
constexpr int kProjectExists = 51;

} // namespace CloudRequestCodes
