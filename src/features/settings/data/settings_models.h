#pragma once

#include "core/network/json_read.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

// Records of the account-settings answers. Absent and null values read as the
// defaults of JsonRead; a value of another JSON kind is a JsonTypeError.

// A list of texts: absent or null is empty; other elements become their JSON text (5 → "5").
QStringList textList(const Json &object, std::string_view key);

struct PhoneCodeSent {
    QString maskedPhone;
    qint64 resendIn = 0;
    QString botUrl;
    QStringList currentMethods;

    static PhoneCodeSent fromJson(const Json &json);
};

struct PhoneUnlinkPending {
    QStringList currentMethods;
    qint64 resendIn = 0;

    static PhoneUnlinkPending fromJson(const Json &json);
};

struct TotpSetup {
    QString secret; // shown and copied on request; never stored or logged
    QString uri;
    QString qr; // a data URI of the QR code as SVG

    // The SVG text of `qr` when it is a data URI of safe SVG; never fails.
    std::optional<QString> svg() const;

    static TotpSetup fromJson(const Json &json);
};

struct DeviceSession {
    QString id;
    QString platform;
    QString ip;
    QString country;
    bool isMobile = false;
    std::optional<QDateTime> lastActive;
    bool current = false;
    std::optional<QDateTime> trustedAt;

    // Country and ip, those that are not empty, joined with " · ".
    QString place() const;

    static DeviceSession fromJson(const Json &json);
};

enum class SignInResult { success, failed, incomplete };

struct SignInEvent {
    bool reset = false; // a password reset rather than a sign-in
    std::optional<QDateTime> when;
    QString platform;
    QString ip;
    QString country;
    SignInResult result = SignInResult::incomplete;

    QString place() const;

    static SignInEvent fromJson(const Json &json);
};

struct SecurityData {
    std::vector<DeviceSession> sessions;
    std::vector<SignInEvent> events;

    // The trusted-from moment of the current session, none without one.
    std::optional<QDateTime> trustedAt() const;
    // Trusted unless the current session's trusted-from moment still lies after `now`.
    bool trusted(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
};

// One port's storage use. The object is kept and read on every call; its
// values were checked when it was made, so reading never fails.
class PortStorage {
public:
    // Throws JsonTypeError when the value is not an object or a value has the wrong kind.
    explicit PortStorage(Json json);

    QString uid() const;
    QString name() const;
    bool isClosed() const; // "status" is "done"
    qint64 total() const;
    qint64 documents() const;
    qint64 documentsBytes() const;
    qint64 imagesBytes() const; // images of the port's chat

    const Json &json() const { return m_json; }

private:
    Json m_json;
};

struct StorageData {
    qint64 used = 0;
    std::optional<qint64> limit; // none: no limit
    std::vector<PortStorage> ports;
    std::optional<qint64> premiumLimit; // the premium plan's "storage_bytes"

    qint64 documentsBytes() const;
    qint64 imagesBytes() const;

    // `storage` is the "/ports/storage/" answer, `config` the "/config/" answer.
    static StorageData fromJson(const Json &storage, const Json &config);
};

// What the plan sheet shows: four objects keyed by the limit keys.
struct PlanData {
    Json limits = Json::object();
    Json usage = Json::object();
    Json free = Json::object();
    Json premium = Json::object();

    static PlanData fromJson(Json limits, const Json &usage, const Json &config);
};

} // namespace velmora
