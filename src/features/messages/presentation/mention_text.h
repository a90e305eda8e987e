#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "features/messages/application/mentions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

class QPainter;
class QTextLayout;

namespace velmora {

class MentionText;

// Makes the mention texts below a host selectable by mouse while the pointer is precise: one
// selection in the whole area at a time, copied with the copy shortcut through `copy`. It adds
// no context menu, so a secondary click still reaches the rows.
class TextSelectionArea : public QObject {
    Q_OBJECT
public:
    TextSelectionArea(QWidget *host, std::function<void(const QString &)> copy);
    ~TextSelectionArea() override;

    // The area a text lies in; null outside one or without a precise pointer.
    static TextSelectionArea *of(const QWidget *widget);

    // The text that holds the selection, or null.
    MentionText *holder() const { return m_holder; }
    QString selectedText() const;
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MentionText;
    void hold(MentionText *text);
    void copy(const QString &text) const;

    QWidget *m_host;
    std::function<void(const QString &)> m_copy;
    QPointer<MentionText> m_holder;
};

// A message's pieces as one wrapped text: mentions in the accent colour and bold, task and
// document mentions clickable. Every piece is plain text, never markup.
class MentionText : public QWidget {
    Q_OBJECT
public:
    MentionText(QList<MessagePart> parts, const TextStyle &style, std::function<void(const MentionedTask &)> onTask,
                std::function<void(const MentionedDocument &)> onDoc, QWidget *parent = nullptr);
    ~MentionText() override;

    void setParts(QList<MessagePart> parts);
    const QList<MessagePart> &parts() const { return m_parts; }
    QString text() const { return m_text; }
    void setColorRole(QColor AppColors::*role);
    // A run before the pieces in its own weight and colour role (an event's actor), and one after
    // them (its time); both wrap with the pieces as one text.
    void setLead(const QString &text, int weight, QColor AppColors::*role);
    void setTrail(const QString &text, QColor AppColors::*role);
    void setAlignment(Qt::Alignment alignment);

    // The piece under a point of the widget, or -1.
    int partAt(const QPointF &point) const;
    // The place between two characters nearest a point: 0 above the text, its length below.
    int positionAt(const QPointF &point) const;

    // Inside a TextSelectionArea only; indices into text().
    bool hasSelection() const { return m_anchor != m_focus; }
    int selectionStart() const { return std::min(m_anchor, m_focus); }
    int selectionEnd() const { return std::max(m_anchor, m_focus); }
    QString selectedText() const;
    void clearSelection() { setSelection(0, 0); }
    void selectAll() { setSelection(0, int(m_text.size())); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void selectionChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool tappable(int part) const;
    int lineAt(double y) const;
    void setSelection(int anchor, int focus);
    void paintSelection(QPainter &painter, const QTextLayout &layout) const;
    // Lays the text out at `width` into `layout`; answers the height.
    double layOut(QTextLayout &layout, double width) const;
    QTextLayout &laidOut() const;
    void invalidate();

    void rebuildText();

    QList<MessagePart> m_parts;
    QList<int> m_starts; // where each piece begins in m_text
    QString m_lead, m_trail;
    int m_leadWeight = 600;
    QColor AppColors::*m_leadRole = &AppColors::textSecondary;
    QColor AppColors::*m_trailRole = &AppColors::textFaint;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    QString m_text;
    TextStyle m_style;
    QColor AppColors::*m_role = &AppColors::textBody;
    std::function<void(const MentionedTask &)> m_onTask;
    std::function<void(const MentionedDocument &)> m_onDoc;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_layoutWidth = -1;
    int m_pressed = -1;
    int m_anchor = 0, m_focus = 0;
    bool m_selecting = false; // the left button went down here inside an area
    QPointF m_pressAt;
};

} // namespace velmora
