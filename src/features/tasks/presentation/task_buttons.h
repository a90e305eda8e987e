#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/paint/animation.h"

#include <QColor>
#include <QPointer>
#include <QRectF>

#include <optional>

namespace velmora {

// The sort control of a status group: a high-priority mark, and its text when labelled. Its
// name is always "Sort by priority"; the tooltip says so only when the text is not shown.
class SortByPriorityButton : public Pressable {
    Q_OBJECT
public:
    explicit SortByPriorityButton(Action action, bool showLabel = false, QWidget *parent = nullptr);

    void setAction(Action action) override;
    bool showsLabel() const { return m_showLabel; }
    QString labelText() const { return m_showLabel ? m_label : QString(); }

    struct Look {
        double opacity;
        QColor fill; // the hover background, transparent at rest
        QRectF mark;
        std::optional<QRectF> label;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retext();

    bool m_showLabel;
    QString m_label;
    AnimatedValue m_highlight;
    AnimatedValue m_opacity;
};

// Starts or pauses a task's timer. The text is its tooltip and name ("Pause" while running,
// "Start" or "Resume" while stopped); without an action it is drawn at half opacity.
class TaskPlayButton : public Pressable {
    Q_OBJECT
public:
    TaskPlayButton(const QString &text, Action action, bool running, QWidget *parent = nullptr);

    void setAction(Action action) override;
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);

    struct Look {
        double opacity;
        QRectF box;
        double radius;
        QColor fill;
        QColor border;
        AppIcons icon;
        QColor iconColor;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_running;
    AnimatedValue m_highlight;
    AnimatedValue m_run;
    AnimatedValue m_opacity;
};

struct PickerButtonOptions {
    bool placeholder = false; // the label is a prompt, not a choice
    std::optional<AppIcons> icon = std::nullopt;
    QWidget *leading = nullptr; // taken over; wins over the icon
    double height = 44;
    bool compact = false;
};

// Stands in forms and toolbars for a choice made in a sheet: the leading view (or an icon), the
// label on one line, and a down chevron. Without an action it is drawn at 0.55.
class PickerButton : public Pressable {
    Q_OBJECT
public:
    using Options = PickerButtonOptions;
    PickerButton(const QString &label, Action action, Options options = {}, QWidget *parent = nullptr);
    ~PickerButton() override;

    void setAction(Action action) override;
    QString label() const { return m_label; }
    void setLabel(const QString &label, bool placeholder = false);
    bool isPlaceholder() const { return m_options.placeholder; }
    QWidget *leading() const { return m_leading; }

    struct Look {
        double opacity;
        QColor fill;
        QColor border;
        QColor labelColor;
        QRectF box;
        std::optional<QRectF> icon;
        QRectF label;
        QRectF chevron;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double boxHeight() const;
    void place();

    QString m_label;
    Options m_options;
    QPointer<QWidget> m_leading;
    AnimatedValue m_highlight;
    AnimatedValue m_focus;
    AnimatedValue m_opacity;
};

// The "New task" control of a task list's toolbar: the primary button with its label on a wide
// toolbar, else a plus in the link colour.
QWidget *newTaskButton(const QWidget *context, bool wide, Pressable::Action create);

} // namespace velmora
