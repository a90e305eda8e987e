#pragma once

#include "core/icons/app_icons.h"
#include "core/theme/app_colors.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/pull_to_refresh.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class PageWidth;

// A stroke icon tinted with a colour role of the current theme, read at paint time.
class _PortIcon : public QWidget {
    Q_OBJECT
public:
    _PortIcon(AppIcons icon, double size, double stroke, QColor AppColors::*role, QWidget *parent = nullptr);
    AppIcons icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcons m_icon;
    double m_stroke;
    QColor AppColors::*m_role;
};

// A view whose content is made from the catalogue: built once it stands under a root view, and
// built again on a change of language.
class _CatalogueView : public QWidget {
    Q_OBJECT
public:
    explicit _CatalogueView(QWidget *parent = nullptr);
    // Builds now when a catalogue is above, else waits for one.
    void ensureBuilt();
    bool isBuilt() const { return m_built; }

protected:
    virtual void build(const AppLocalizations &l10n, QVBoxLayout *layout) = 0;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _rebuild();

    QVBoxLayout *m_layout;
    bool m_built = false;
};

// The children one below the other, 14 apart.
QWidget *_gapped(const std::vector<QWidget *> &children, QWidget *parent = nullptr);

// A bordered card on the surface, radius 22; an optional title (and under it a subtitle), 12
// above the body.
class PortCard : public QWidget {
    Q_OBJECT
public:
    PortCard(std::optional<QString> title, std::optional<QString> subtitle, QWidget *body, double inset = 18,
             QWidget *parent = nullptr);

    DisplayText *title() const { return m_title; }
    DisplayText *subtitle() const { return m_subtitle; }
    QWidget *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DisplayText *m_title = nullptr;
    DisplayText *m_subtitle = nullptr;
    QWidget *m_body;
};

// Children in rows that wrap, each child `childWidth(available)` wide; rows as high as their tallest.
class _WrapGrid : public QWidget {
    Q_OBJECT
public:
    _WrapGrid(std::vector<QWidget *> children, double spacing, QWidget *parent = nullptr);

    virtual double childWidth(double available) const = 0;
    const std::vector<QWidget *> &children() const { return m_children; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Places the children at width (when place) and answers the height they take.
    double _flow(double width, bool place) const;

    std::vector<QWidget *> m_children;
    double m_spacing;
};

// Cards two to a row from 900 of width, 14 apart, else one.
class PortGrid : public _WrapGrid {
    Q_OBJECT
public:
    static constexpr double twoFrom = 900;
    static constexpr double spacing = 14;
    explicit PortGrid(std::vector<QWidget *> children, QWidget *parent = nullptr);
    static double cellWidth(double available);
    double childWidth(double available) const override { return cellWidth(available); }
};

// A label, a large value and a hint in a bordered tile.
class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString &label, const QString &value, const QString &hint, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Tiles four to a row from 640 of width, else two, 10 apart.
class StatGrid : public _WrapGrid {
    Q_OBJECT
public:
    static constexpr double fourFrom = 640;
    static constexpr double spacing = 10;
    explicit StatGrid(std::vector<QWidget *> tiles, QWidget *parent = nullptr);
    static int columns(double available) { return available >= fourFrom ? 4 : 2; }
    static double tileWidth(double available);
    double childWidth(double available) const override { return tileWidth(available); }
};

// The page of a port: a column of at most maxWidth centred in a scroll area that can always be
// pulled, with the gapped children; with a refresh action a pull runs it.
class PortScroll : public QWidget {
    Q_OBJECT
public:
    PortScroll(std::vector<QWidget *> children, PullToRefresh::Refresh refresh = {}, double maxWidth = 760,
               QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    PageWidth *page() const { return m_page; }
    QWidget *list() const { return m_list; }
    PullToRefresh *pull() const { return m_pull; }

private:
    QScrollArea *m_scroll;
    PageWidth *m_page;
    QWidget *m_list;
    PullToRefresh *m_pull = nullptr;
};

// Main and side columns: side by side on a board-wide window (the side 360 wide, or half with
// wideSide), else the side below the main column; a page of 760 without side children, else 1200.
class PortColumns : public QWidget {
    Q_OBJECT
public:
    static constexpr double sideWidth = 360;
    PortColumns(std::vector<QWidget *> main, std::vector<QWidget *> side = {}, PullToRefresh::Refresh refresh = {},
                bool wideSide = false, QWidget *parent = nullptr);

    PortScroll *scroll() const { return m_scroll; }
    QWidget *mainColumn() const { return m_main; }
    QWidget *sideColumn() const { return m_side; }
    // Whether the columns stand side by side now.
    bool isRow() const { return m_row; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _arrange();

    PortScroll *m_scroll;
    QWidget *m_main;
    QWidget *m_side = nullptr;
    QBoxLayout *m_box = nullptr;
    bool m_wideSide;
    bool m_row = false;
    QPointer<QWidget> m_window;
};

// The children, each with 10 above and below, with 1-high divider lines between them.
class Divided : public QWidget {
    Q_OBJECT
public:
    explicit Divided(std::vector<QWidget *> children, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<QWidget *> m_children;
};

// A label in a 108-wide slot and the value after it.
class FactRow : public QWidget {
    Q_OBJECT
public:
    FactRow(const QString &label, const QString &value, QWidget *parent = nullptr);
    DisplayText *value() const { return m_value; }

private:
    DisplayText *m_value;
};

// The track with the filled share from the start edge; the percent is held to 0..100.
class PortProgress : public QWidget {
    Q_OBJECT
public:
    explicit PortProgress(int percent, double height = 8, std::optional<QColor> color = std::nullopt,
                          QWidget *parent = nullptr);

    int percent() const { return m_percent; }
    // The filled fraction as drawn.
    double filled() const { return m_percent / 100.0; }
    QColor fillColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent;
    double m_height;
    std::optional<QColor> m_color;
};

// A label, a bar of the share (rounded to whole percent, halves away from zero) and the value.
class BarRow : public QWidget {
    Q_OBJECT
public:
    // Without a colour the bar is in the accent colour of the theme shown.
    BarRow(const QString &label, double share, const QString &value, std::optional<QColor> color = std::nullopt,
           QWidget *parent = nullptr);
    static int percentOf(double share);
    PortProgress *bar() const { return m_bar; }

private:
    PortProgress *m_bar;
};

// A person: avatar, name with the verified mark and a tag, the subtitle, and a trailing view.
class PortPerson : public QWidget {
    Q_OBJECT
public:
    PortPerson(const QString &name, std::optional<QString> photo, const QString &subtitle, bool verified = false,
               QWidget *trailing = nullptr, std::optional<QString> tag = std::nullopt, QWidget *parent = nullptr);
    DisplayText *name() const { return m_name; }
    DisplayText *subtitle() const { return m_subtitle; }
    bool hasVerifiedMark() const { return m_verified; }

private:
    DisplayText *m_name;
    DisplayText *m_subtitle = nullptr;
    bool m_verified;
};

// An icon and a text on the alternate surface.
class PortNote : public QWidget {
    Q_OBJECT
public:
    PortNote(AppIcons icon, const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The initials of a port on a square tinted by its id: the same port always gets the same colour.
class PortLogo : public QWidget {
    Q_OBJECT
public:
    PortLogo(const QString &name, qint64 id, double size = 28, QWidget *parent = nullptr);

    // The avatar palette entry of an id: |id| modulo the palette, computed without overflow.
    static int paletteIndex(qint64 id);
    int index() const { return paletteIndex(m_id); }
    QString initials() const;
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qint64 m_id;
    double m_size;
};

} // namespace velmora
