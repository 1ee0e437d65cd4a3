#pragma once

// Names of the node document format that readers outside the node classes
// (such as the local cloud service) need: every node element holds one
// "properties" element whose attributes carry the node's own fields.
namespace ZuNodeFormat {

constexpr char kPropertiesTag[] = "properties";
constexpr char kClassNameAttribute[] = "className";
constexpr char kNameAttribute[] = "name";
constexpr char kOwnerAttribute[] = "owner";
constexpr char kOwnerIdAttribute[] = "ownerID";

} // namespace ZuNodeFormat
