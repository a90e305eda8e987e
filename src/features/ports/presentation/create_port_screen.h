/*
 * Declares a form page that keeps its own state (current step, roles, due date, visibility, field
 * errors, busy flag) next to raw pointers to the widgets that display it. Public accessors expose
 * both sides, so a caller can compare what the page holds with what it shows. Text is not mirrored
 * in state members: the name, description, price and typed role are reachable only through their
 * field widgets here. Submitting and leaving are coroutines, while the remaining operations return
 * at once.
 */
#pragma once

#include <QCoroTask>
#include <QDate>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class AppButton;
class AppFormField;
class AppIconButton;
class AppScaffold;
class AppTextField;
class DateField;
class DisplayText;
class PresetButton;
class VisibilityPicker;
class _PortPreview;
class _StepBar;
class WrapRow;

// The page on which a user creates a port: three steps under 880 wide, else the three sections
// side by side with the preview. Creating replaces the page with the new port's page.
class CreatePortScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double wideFrom = 880;
    static constexpr int maxRoles = 10;
    static constexpr int maxRoleLength = 50;
    // 365 days of 86400 seconds: 365 * 86400 = 31536000.
    static constexpr qint64 maxDueSeconds = 31536000;
    // The preset lists are only declared here, unlike the constexpr limits above, and need one
    // definition in a source file.
    static const QList<int> pricePresets;
    static const QList<int> dayPresets;

    explicit CreatePortScreen(QWidget *parent = nullptr);
    ~CreatePortScreen() override;

    // The section of a field name: 0, 1, 2, or none.
    static std::optional<int> sectionOf(const QString &field);
    // The roles with the typed one added: unchanged for an empty, repeated or eleventh role.
    static QStringList withTyped(const QStringList &roles, const QString &typed);

    // What the page holds.
    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    bool isWide() const;
    bool _valid() const;
    bool _dirty() const;
    QStringList _allRoles() const;
    // This is a reference to the live list, so it follows later changes and must not outlive the
    // page. Copy it to compare the roles before and after an operation.
    const QStringList &roles() const { return m_roles; }
    std::optional<QDate> dueDate() const { return m_due; }
    QString visibility() const { return m_visibility; }
    const QMap<QString, QString> &fieldErrors() const { return m_errors; }

    // What it shows.
    AppScaffold *scaffold() const { return m_scaffold; }
    AppTextField *nameField() const { return m_name; }
    AppTextField *descField() const { return m_desc; }
    AppTextField *priceField() const { return m_price; }
    AppTextField *roleField() const { return m_role; }
    DateField *dueField() const { return m_dueField; }
    AppFormField *formFieldOf(const QString &field) const;
    // The list is returned by value, but its pointers are the page's own widgets, so changing the
    // list leaves the page alone while changing a pill does not.
    QList<PresetButton *> pricePills() const { return m_pricePills; }
    QList<PresetButton *> dayPills() const { return m_dayPills; }
    QList<PresetButton *> rolePills() const;
    VisibilityPicker *visibilityPicker() const { return m_picker; }
    AppButton *primaryButton() const { return m_primary; }
    AppButton *backButton() const { return m_back; }
    _StepBar *stepBar() const { return m_stepBar; }
    _PortPreview *preview() const { return m_preview; }

    // The operations; each also what the controls call.
    void _next();
    void _addRole();
    void _setDays(int days);
    void _setVisibility(const QString &visibility);
    void _showFieldErrors(const QMap<QString, QString> &errors);
    // Both tasks can suspend, so their effects may not be complete when the call returns. A caller
    // that depends on the outcome has to co_await the task.
    QCoro::Task<void> _submit();
    QCoro::Task<void> _leave();
    // A back gesture (Escape, Alt+Left, the mouse's back button): through only when nothing is lost.
    void _popAttempt();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void _build();
    void _relabel();
    void _layOut(bool force = false);
    void _refresh();
    void _close();
    QWidget *_section(int index) const;

    bool m_started = false;
    bool m_initialKnown = false;
    // The text starts as "public" before anything is known, so it cannot tell a default from a
    // real initial value. The flag above carries that difference.
    QString m_initialVisibility = QStringLiteral("public");
    QString m_visibility;
    // No value means that no due date is set, which is distinct from an invalid QDate.
    std::optional<QDate> m_due;
    QStringList m_roles;
    int m_step = 0;
    bool m_busy = false;
    QMap<QString, QString> m_errors;
    // Has three states: wide, narrow, or empty while neither has been recorded. Test that it holds
    // a value before reading it.
    std::optional<bool> m_wideShown;

    // The widget pointers from here on start as null and are plain pointers, so they do not clear
    // themselves if a widget is destroyed.
    AppScaffold *m_scaffold = nullptr;
    QWidget *m_bodyHost = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_park = nullptr;
    QWidget *m_basics = nullptr;
    QWidget *m_terms = nullptr;
    QWidget *m_team = nullptr;
    AppTextField *m_name = nullptr;
    AppTextField *m_desc = nullptr;
    AppTextField *m_price = nullptr;
    AppTextField *m_role = nullptr;
    AppIconButton *m_addRole = nullptr;
    DateField *m_dueField = nullptr;
    // Read with value() or find(): operator[] on a missing name would insert a null entry into the
    // map.
    QMap<QString, AppFormField *> m_fields;
    QList<PresetButton *> m_pricePills;
    QList<PresetButton *> m_dayPills;
    WrapRow *m_roleRow = nullptr;
    QWidget *m_pickerHost = nullptr;
    VisibilityPicker *m_picker = nullptr;
    _PortPreview *m_preview = nullptr;
    _StepBar *m_stepBar = nullptr;
    DisplayText *m_stepLine = nullptr;
    DisplayText *m_stepTitle = nullptr;
    DisplayText *m_stepHint = nullptr;
    QList<DisplayText *> m_cardTitles;
    AppButton *m_primary = nullptr;
    AppButton *m_back = nullptr;
};

} // namespace velmora
