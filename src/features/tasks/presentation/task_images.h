#pragma once

#include "core/widgets/controls/pressable.h"
#include "core/widgets/views/wrap_row.h"
#include "features/tasks/data/task_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

class LocalPhoto;
class NetPhoto;

// The "remove" corner of an image tile: a 44 hit area at the top end corner holding a small dark box
// with a white cross.
class _RemoveImageButton : public Pressable {
    Q_OBJECT
public:
    static constexpr double hitSize = 44;
    static constexpr double boxSize = 28;
    static constexpr double margin = 4;

    explicit _RemoveImageButton(Action onRemove, QWidget *parent = nullptr);
    // Where the box is drawn, in the button's own coordinates.
    QRectF box() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
};

// One tile of an uploaded image: fetched through the image cache with the session's credentials
// (the cache sends them to the API origin only); a tap opens the viewer, whether or not it loaded.
class _StoredImageTile : public Pressable {
    Q_OBJECT
public:
    _StoredImageTile(TaskImage image, int number, QWidget *parent = nullptr);

    const TaskImage &image() const { return m_image; }
    NetPhoto *photo() const { return m_photo; }
    QString label() const;

protected:
    bool event(QEvent *event) override;

private:
    QCoro::Task<void> open();

    TaskImage m_image;
    int m_number;
    NetPhoto *m_photo;
};

// The tile that adds images: a bordered box with the image icon over "Add images".
class _AddImagesTile : public Pressable {
    Q_OBJECT
public:
    explicit _AddImagesTile(Action onAdd, QWidget *parent = nullptr);

    // Border, icon and text colour now: accent while highlighted, else textMuted (the border: border).
    QColor foreground() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// What the strip shows and what it may do; every action may be missing.
struct TaskImagesOptions {
    std::function<void()> onAdd;
    std::function<void(const TaskImage &)> onRemove;
    std::function<void(const QString &)> onRemovePending;
    bool busy = false; // a save is running: nothing can be removed and the add tile is disabled
};

// A task's images as a wrapping line of tiles: the stored images, then the local files chosen but not
// yet uploaded, then, while there is room under the limit, the add tile.
class TaskImages : public WrapRow {
    Q_OBJECT
public:
    using Options = TaskImagesOptions;
    static constexpr int maxImages = 10;
    static constexpr int tileWidth = 112;
    static constexpr int tileHeight = 96;
    static constexpr double tileRadius = 14;
    // Local files are decoded at this height, never at their own size.
    static constexpr int pendingDecodeHeight = 288;

    TaskImages(QList<TaskImage> images, QStringList pending, Options options = {}, QWidget *parent = nullptr);

    // Whether the add tile has room: stored and pending images together below the limit.
    static bool hasRoom(qsizetype stored, qsizetype pending) { return stored + pending < maxImages; }

    const QList<TaskImage> &images() const { return m_images; }
    const QStringList &pending() const { return m_pending; }
    const QList<_StoredImageTile *> &storedTiles() const { return m_stored; }
    const QList<LocalPhoto *> &pendingTiles() const { return m_pendingTiles; }
    // Null when the add tile is not shown.
    _AddImagesTile *addTile() const { return m_add; }
    // The remove buttons of all tiles, stored ones first.
    QList<_RemoveImageButton *> removeButtons() const;

private:
    QList<TaskImage> m_images;
    QStringList m_pending;
    QList<_StoredImageTile *> m_stored;
    QList<LocalPhoto *> m_pendingTiles;
    _AddImagesTile *m_add = nullptr;
};

} // namespace velmora
