#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace velmora::standin {

// An instant `secondsAgo` before now, as the service writes it: 2025-03-04T09:15:00Z.
std::string isoTime(long long secondsAgo = 0);
// The date `days` after today (UTC) as the service writes a date: 2025-03-04.
std::string isoDateIn(int days);

struct TokenPair {
    std::string access;
    std::string refresh;
};

// What the stand-in service knows. Records are kept as the JSON the service
// sends, so routes answer them as they are.
struct State {
    using Json = nlohmann::ordered_json;

    std::vector<Json> users;     // {"id", "username", "full_name", "photo", "email"}
    std::vector<Json> ports;     // {"id", "uid", "name", "desc", "status", "owner", "team", ...}
    std::vector<Json> tasks;     // as the task endpoints send them
    std::vector<Json> documents; // as the document endpoints send them
    std::map<long long, std::string> documentContent; // document id → bytes
    std::vector<Json> notifications; // as the service sends them, plus "recipient" (the user id)
    std::vector<Json> messages;      // chat messages as the service sends them, oldest first
    std::map<long long, std::string> messageImages; // message id → image bytes
    // (user, port) → read up to this time and, within its second, this id.
    std::map<std::pair<long long, long long>, std::pair<std::string, long long>> readMarks;

    std::map<std::string, int> accessTokens;  // token → user id
    std::map<std::string, int> refreshTokens; // token → user id
    long long sessionTrustDelay = 0; // seconds after a sign-in until its session is trusted
    long long nextId = 1000;
    long long tokenSerial = 0;

    long long newId() { return ++nextId; }
    TokenPair issueTokens(int userId);

    const Json *user(long long id) const;
    Json *port(long long id);
    Json *task(long long id);
    Json *document(long long id);
    // The person summary that tasks and chat carry.
    Json person(long long userId) const;
    bool inTeam(const Json &port, long long userId) const;
    // The record (a task, a document: anything with "port") when the user is in its port's team.
    Json *visible(Json *record, long long userId);
    // A three-letter key not yet used by a task or document.
    std::string newKey();

    // Users, ports, tasks and documents of the demo.
    void loadDemo();
};

} // namespace velmora::standin
