#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/views/status_badge.h"

#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace velmora {

class AppButton;
class DisplayText;
class WrapRow;

// A bordered card of the security page: title, optional subtitle, then its children.
class SecurityCard : public QWidget {
    Q_OBJECT
public:
    SecurityCard(const QString &title, const std::optional<QString> &subtitle, QWidget *parent = nullptr);

    void add(QWidget *child);
    QString title() const;
    // Empty without one.
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DisplayText *m_title;
    DisplayText *m_subtitle = nullptr;
    QVBoxLayout *m_children;
};

struct BadgeText {
    QString text;
    BadgeTone tone;
};

// One sign-in method: title with an optional success badge, subtitle, and its buttons wrapping below.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString &title, const std::optional<QString> &status, const QString &subtitle,
               const QList<AppButton *> &buttons, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    // Empty without a badge.
    QString status() const;
    QList<AppButton *> buttons() const { return m_buttons; }

private:
    DisplayText *m_title;
    DisplayText *m_subtitle;
    StatusBadge *m_badge = nullptr;
    QList<AppButton *> m_buttons;
};

// A device or an activity entry: an icon in a circle, a title with an optional badge, a muted
// subtitle, and an optional trailing button.
class SecurityLine : public QWidget {
    Q_OBJECT
public:
    SecurityLine(AppIcons icon, const QString &title, const std::optional<BadgeText> &badge, const QString &subtitle,
                 AppButton *trailing = nullptr, QWidget *parent = nullptr);

    AppIcons icon() const { return m_icon; }
    QString title() const;
    QString subtitle() const;
    StatusBadge *badge() const { return m_badge; }
    AppButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcons m_icon;
    DisplayText *m_title;
    DisplayText *m_subtitle;
    StatusBadge *m_badge = nullptr;
    AppButton *m_button;
};

// A tinted notice with an icon at its start.
class SecurityNotice : public QWidget {
    Q_OBJECT
public:
    SecurityNotice(AppIcons icon, const QString &text, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcons m_icon;
    DisplayText *m_text;
};

} // namespace velmora
