#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

// Sign-in accounts that the backend creates and deletes: in the Auth emulator when there is one, else only
// names kept here so that the actions behave alike.
class UserAccounts {
public:
    struct Created {
        std::string uid; // empty on failure
        std::string error; // why it failed
    };

    UserAccounts(std::optional<std::string> auth_emulator, std::string project);

    // With an empty uid the account gets a new one.
    Created create(const std::string& email, const std::string& password, const std::string& display_name,
                   const std::string& uid = {});
    void remove(const std::string& uid);
    // Removes every account (in the Auth emulator too); false when the emulator did not.
    bool remove_all();
    void clear_local();

private:
    std::optional<std::string> m_auth_emulator;
    std::string m_project;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_local_accounts; // uid -> e-mail
};
