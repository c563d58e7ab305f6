#pragma once

#include "backend_action.h"
#include "document_store.h"

#include <optional>
#include <string>
#include <vector>

// Record paths and the checks that several actions share.

inline const std::string merchant_users = "merchant_users";
inline const std::string stores = "stores";
inline const std::string products = "products";

std::string staff_of(const std::string& store_id);
std::string purchases_of(const std::string& store_id);

enum class AdminStore { allowed, refused };

// The refusal to send unless the store exists and the uid owns it (and, when refused, it is not the admin store).
std::optional<ActionReply> store_owner_refusal(DocumentStore& documents, const std::string& store_id,
                                               const std::string& uid, AdminStore admin_store);

// Ids of the owner's stores, by store id.
std::vector<std::string> owned_store_ids(DocumentStore& documents, const std::string& owner_uid);

// The e-mail address on the account's merchant user record, if it has one.
std::string account_email(DocumentStore& documents, const std::string& uid);

// Removes a staff member's staff record, merchant user record and sign-in account.
void remove_staff_member(BackendServices& services, const std::string& store_id, const std::string& staff_uid);

bool is_staff_role(const std::string& role);
