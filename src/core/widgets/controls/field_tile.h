#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/controls/pressable.h"

#include <optional>

namespace velmora {

// A read-only form field that opens a picker: the chosen value (already formatted) or a placeholder,
// and an icon at the end. Drawn like a text field so that it sits among them in a form; its border
// shows the error, else keyboard focus. Dimmed without an action. It never compacts in a toolbar.
class FieldTile : public Pressable {
    Q_OBJECT
public:
    FieldTile(std::optional<QString> value, const QString &placeholder, Action action, AppIcons icon,
              QWidget *parent = nullptr);
    ~FieldTile() override;

    std::optional<QString> value() const { return m_value; }
    void setValue(std::optional<QString> value);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    bool hasError() const { return m_error; }
    void setError(bool error);
    AppIcons icon() const { return m_icon; }
    void setIcon(AppIcons icon);

    // A value that is present and not empty.
    bool hasValue() const { return m_value && !m_value->isEmpty(); }

    struct Look {
        double opacity;
        QColor fill;
        QColor border; // 1.5 wide
        QColor textColor;
        QString text;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relabel();

    std::optional<QString> m_value;
    QString m_placeholder;
    bool m_error = false;
    AppIcons m_icon;
};

} // namespace velmora
