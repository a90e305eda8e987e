/*
 * Declares the profile page and the tile it uses for values chosen in a picker. Control pointers,
 * form values and request state all live in ProfileSettingsScreen; the controls call its coroutine
 * actions, which update that state and redraw through the private show and refresh methods. The
 * page needs an AppServices scope around it before it builds anything.
 */
#pragma once

#include "core/observable.h"
#include "core/widgets/controls/field_tile.h"
#include "features/settings/data/settings_api.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace velmora {

class AppButton;
class AppFormField;
class AppScaffold;
class AppServices;
class AppSwitch;
class AppTextField;
class DisplayText;
class SelectTile;

// A read-only field that opens a picker, drawn as a text field; its label is the value or the placeholder.
class PickerField : public FieldTile {
    Q_OBJECT
public:
    PickerField(std::optional<QString> value, const QString &placeholder, AppIcons icon, Action action,
                QWidget *parent = nullptr);
};

// Counted in code points; shared by the input limit and the counter under the bio.
inline constexpr int bioLimit = 600;

// The page of "/settings/profile": photo, user name, names, bio, birthday, timezone and open to work.
class ProfileSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileSettingsScreen(QWidget *parent = nullptr);
    ~ProfileSettingsScreen() override;

    // The first 10 characters as an ISO date; none when shorter or not a date.
    static std::optional<QDate> _parseDay(const std::optional<QString> &text);

    // The widget accessors return null until the page has been built, which happens on a Polish or
    // Show event rather than in the constructor.
    AppScaffold *scaffold() const { return m_scaffold; }
    AppTextField *firstField() const { return m_first; }
    AppTextField *lastField() const { return m_last; }
    AppTextField *bioField() const { return m_bio; }
    DisplayText *bioCounter() const { return m_counter; }
    AppFormField *lastRow() const { return m_lastRow; }
    AppFormField *usernameRow() const { return m_usernameRow; }
    DisplayText *usernameText() const { return m_username; }
    AppButton *changeButton() const { return m_change; }
    AppButton *uploadButton() const { return m_upload; }
    AppButton *removeButton() const { return m_remove; }
    // Don't keep this pointer: each account refresh deletes the avatar and creates another.
    QWidget *avatar() const { return m_avatar; }
    PickerField *birthdayField() const { return m_birthdayField; }
    PickerField *timezoneField() const { return m_timezoneField; }
    SelectTile *hiringTile() const { return m_hiringTile; }
    AppSwitch *hiringSwitch() const { return m_switch; }
    AppButton *saveButton() const { return m_save; }
    // These values are what the page currently holds, which may not have been saved yet.
    std::optional<QDate> birthday() const { return m_birthday; }
    QString timezone() const { return m_timezone; }
    bool hiring() const { return m_hiring; }
    bool isBusy() const { return m_busy; }

    bool _verified() const;
    QString _usernameHint() const;
    QCoro::Task<void> _save();
    // Can be called again while a request is running; the latest value is then sent afterwards.
    QCoro::Task<void> _saveHiring(bool value);
    QCoro::Task<void> _pickBirthday();
    QCoro::Task<void> _pickTimezone();
    QCoro::Task<void> _changeUsername();
    QCoro::Task<std::optional<QString>> _pickFile();
    QCoro::Task<void> _uploadPhoto();
    QCoro::Task<void> _removePhoto();

protected:
    bool event(QEvent *event) override;

private:
    void setUp();
    void fillForm();
    void refreshAccount();
    void setBusy(bool busy);
    void showHiring();
    void showBirthday();
    void showTimezone();
    void countBio();
    SettingsApi &api();
    Json account() const;

    // Null until setUp runs, and so also the mark that the page still has to be built.
    AppServices *m_services = nullptr;
    std::optional<SettingsApi> m_api;
    AppScaffold *m_scaffold = nullptr;
    QHBoxLayout *m_avatarSlot = nullptr;
    // A QPointer, so it reads null if the avatar is destroyed by something other than
    // refreshAccount.
    QPointer<QWidget> m_avatar;
    AppButton *m_upload = nullptr;
    AppButton *m_remove = nullptr;
    AppFormField *m_usernameRow = nullptr;
    DisplayText *m_username = nullptr;
    AppButton *m_change = nullptr;
    AppTextField *m_first = nullptr;
    AppTextField *m_last = nullptr;
    AppFormField *m_lastRow = nullptr;
    AppTextField *m_bio = nullptr;
    DisplayText *m_counter = nullptr;
    PickerField *m_birthdayField = nullptr;
    PickerField *m_timezoneField = nullptr;
    SelectTile *m_hiringTile = nullptr;
    AppSwitch *m_switch = nullptr;
    AppButton *m_save = nullptr;
    std::optional<QDate> m_birthday;
    // The raw zone id, empty when not set; the field shows it with spaces for underscores.
    QString m_timezone;
    // What the switch shows, which can be ahead of what the service has accepted.
    bool m_hiring = true;
    bool m_busy = false;
    // One hiring request at a time; a toggle meanwhile is sent after it with the latest value.
    bool m_hiringSending = false;
    // Holds a value only when a toggle came in during the current request.
    std::optional<bool> m_hiringQueued;
    // The last value loaded or successfully sent, restored when the final request fails.
    bool m_hiringAccepted = true;
    // Belongs to the listener that setUp registers, whose callback uses this page.
    Subscription m_accountHeard;
};

} // namespace velmora
