#include "core/theme/app_text_styles.h"

#include "core/debug_log.h"
#include "core/start_once.h"
#include "core/theme/app_assets.h"
#include "core/theme/tabular_figures.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLocale>
#include <QTimerEvent>

#include <future>
#include <optional>
#include <vector>

namespace velmora {

namespace {

// A packaged face as the application loads it: with its figures made tabular where it can.
struct Face {
    QString path;
    std::optional<QByteArray> data;
    bool tabular = false;
};

std::vector<Face> readFaces()
{
    initAppAssets();
    std::vector<Face> faces;
    for (const char *name : {"Regular", "Medium", "SemiBold", "Bold"}) {
        Face face{QStringLiteral(":/assets/fonts/Inter-%1.otf").arg(QLatin1String(name)), std::nullopt, false};
        QFile file(face.path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray data = file.readAll();
            auto tabular = withTabularFigures(data);
            face.tabular = tabular.has_value();
            face.data = tabular ? std::move(*tabular) : std::move(data);
        }
        faces.push_back(std::move(face));
    }
    return faces;
}

bool loadFaces()
{
    // The faces are read and rewritten while the system's fonts are read.
    auto reading = std::async(std::launch::async, readFaces);
    // The system may carry Inter too, with proportional digits. Fonts added after the
    // system's are populated take precedence, so make Qt read the system's first.
    QFontDatabase::families();

    bool ok = true;
    for (const Face &face : reading.get()) {
        if (!face.data) {
            logFailure("AppTextStyles", QStringLiteral("cannot open %1").arg(face.path));
            ok = false;
            continue;
        }
        if (!face.tabular)
            logFailure("AppTextStyles", QStringLiteral("%1 has no tabular figures").arg(face.path));
        if (QFontDatabase::addApplicationFontFromData(*face.data) < 0) {
            logFailure("AppTextStyles", QStringLiteral("cannot load %1").arg(face.path));
            ok = false;
        }
    }
    // The font database keeps the fallbacks it found for a family for every thread; finding
    // them here spares the first layouts of the UI thread.
    QFont warm;
    warm.setFamilies(AppTextStyles::families(QLocale::languageToCode(QLocale().language())));
    warm.setPixelSize(14);
    for (const int weight : {400, 500, 600, 700}) {
        warm.setWeight(QFont::Weight(weight));
        (void)QFontMetricsF(warm).height();
    }
    return ok;
}

StartOnce<bool> faces{loadFaces};

} // namespace

void prepareAppFonts()
{
    faces.prepare();
}

void finishAppFonts()
{
    faces.wait();
}

bool loadAppFonts()
{
    return faces.get();
}

QStringList AppTextStyles::families(const QString &languageCode)
{
    QString cjk = QStringLiteral("Noto Sans CJK SC");
    if (languageCode == QLatin1String("ja"))
        cjk = QStringLiteral("Noto Sans CJK JP");
    else if (languageCode == QLatin1String("ko"))
        cjk = QStringLiteral("Noto Sans CJK KR");
    return {QString::fromLatin1(fontFamily), QStringLiteral("Noto Sans Arabic"), cjk};
}

QFont TextStyle::font() const
{
    loadAppFonts();
    QFont f;
    f.setFamilies(AppTextStyles::families(QLocale::languageToCode(QLocale().language())));
    f.setPixelSize(qRound(size));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

FaceWarmUp::FaceWarmUp(std::vector<TextStyle> styles, QObject *parent)
    : QObject(parent), m_styles(std::move(styles)), m_timer(startTimer(0))
{
}

void FaceWarmUp::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QObject::timerEvent(event);
    // First every face's engine, then the common glyphs of each, drawn once into the face's cache.
    if (m_next > 2 * m_styles.size()) {
        killTimer(m_timer);
        return;
    }
    // Never waits for the worker still loading the faces: the thread would stop answering meanwhile.
    if (faces.pending())
        return;
    const size_t at = m_next++;
    if (at == 0) {
        // A text field lays out once in the application's font before it takes its own.
        (void)QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("a"));
        return;
    }
    const QFont font = m_styles[(at - 1) % m_styles.size()].font();
    if (at <= m_styles.size()) {
        // Shaping a letter loads the engine a layout of this face uses.
        (void)QFontMetricsF(font).horizontalAdvance(QStringLiteral("a"));
        return;
    }
    static const QString common = QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:%·…");
    // Drawn where it shows: glyphs outside the image might be skipped.
    QImage scratch(1024, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(font);
    painter.drawText(QPointF(0, 30), common);
}

} // namespace velmora
