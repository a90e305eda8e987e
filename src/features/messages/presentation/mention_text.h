#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "features/messages/application/mentions.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QTextLayout;

namespace velmora {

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool tappable(int part) const;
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
};

} // namespace velmora
