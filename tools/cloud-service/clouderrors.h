#pragma once

// Error texts of the service: a code, then words. The client matches some
// codes ("530", "519", "520", "731") and shows the rest as they are.
namespace CloudErrors {

constexpr char kUnknownLogin[] = "530 Unknown name or password.";
constexpr char kTooManyLogins[] = "536 Too many failed log-ins. Please wait a few seconds and try again.";
constexpr char kNameTaken[] = "519 The name is already taken.";
constexpr char kEmailTaken[] = "520 A user with that email address is already registered.";
constexpr char kBadName[] = "521 The user name is not valid.";
constexpr char kBadEmail[] = "522 The email address is not valid.";
constexpr char kBadPassword[] = "523 The password is not valid.";
constexpr char kUnknownStorage[] = "524 Unknown cloud storage.";
constexpr char kNoSession[] = "540 Not logged in, or the session has ended. Please log in again.";
constexpr char kDenied[] = "541 Access denied.";
constexpr char kMalformed[] = "542 The request is malformed.";
constexpr char kUnknownRequest[] = "543 Unknown request.";
constexpr char kNotFound[] = "544 Not found.";
constexpr char kNoToken[] = "544 no token";
constexpr char kBadValue[] = "545 Invalid value.";
constexpr char kDocumentTooLarge[] = "546 The project document is too large.";
constexpr char kDocumentUnreadable[] = "547 The stored project document cannot be read now; nothing was written. "
                                       "Please try again later.";
// A write that would grow the owner's files beyond the owner's space.
constexpr char kNoSpace[] = "548 Not enough space left in the owner's cloud storage.";
constexpr char kFailed[] = "550 The service could not carry out the request.";

} // namespace CloudErrors
