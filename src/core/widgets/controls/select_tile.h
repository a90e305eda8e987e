#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/controls/pressable.h"

#include <QPointer>

#include <optional>

namespace velmora {

// A selectable card row: an optional icon, the title with an optional subtitle, and an optional
// trailing view (a check mark, a switch, an avatar). A tile that is not enabled is dimmed and has no
// action. With one-line set, title and subtitle are each cut to one line; otherwise they wrap.
class SelectTile : public Pressable {
    Q_OBJECT
public:
    explicit SelectTile(const QString &title, Action action = {}, QWidget *parent = nullptr);
    ~SelectTile() override;

    void setAction(Action action) override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<QString> subtitle() const { return m_subtitle; }
    void setSubtitle(std::optional<QString> subtitle);
    std::optional<AppIcons> icon() const { return m_icon; }
    void setIcon(std::optional<AppIcons> icon);
    // The tile takes the view over; null removes it.
    void setTrailing(QWidget *view);
    QWidget *trailing() const { return m_trailing; }
    bool isChosen() const { return m_selected; }
    void setChosen(bool selected);
    bool isTileEnabled() const { return m_enabled; }
    void setTileEnabled(bool enabled);
    bool isOneLine() const { return m_oneLine; }
    void setOneLine(bool oneLine);

    struct Look {
        double opacity;
        QColor fill;
        QColor border; // 1.5 wide
        QColor iconColor;
        QRectF title;
        std::optional<QRectF> subtitle;
        std::optional<QRectF> icon;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void passAction();
    void dimTrailing();
    void place();
    double textWidth(double width) const;
    double textHeight(double textWidth) const;
    double contentHeight(double width) const;

    QString m_title;
    std::optional<QString> m_subtitle;
    std::optional<AppIcons> m_icon;
    QPointer<QWidget> m_trailing;
    Action m_action;
    bool m_selected = false;
    bool m_enabled = true;
    bool m_oneLine = false;
    AnimatedValue m_selection;
    AnimatedValue m_highlight;
};

} // namespace velmora
