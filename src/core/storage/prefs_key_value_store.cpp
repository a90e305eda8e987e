/*
 * Serves text and JSON records from a map that create fills from the platform's preferences. A
 * write or removal changes the map, hands the platform a callback tied to a Completion, and
 * suspends until that fires. The JSON methods convert and pass on to the text methods. Tasks start
 * when called, so the map has already changed when the caller receives one.
 */
#include "core/storage/prefs_key_value_store.h"

#include "core/network/json_read.h"

#include <QCoroSignal>
#include <QObject>
#include <stdexcept>

namespace velmora {

namespace {

// Waits for a platform completion callback.
class Completion : public QObject {
    Q_OBJECT
public:
    // The platform may call back before the coroutine starts to wait; this flag then replaces the
    // signal nobody heard.
    bool finished = false;
    void finish()
    {
        finished = true;
        emit done();
    }
signals:
    void done();
};

// The callback shares ownership, so the Completion lives for as long as the platform may still
// call it.
std::function<void(bool)> finisher(const std::shared_ptr<Completion> &completion)
{
    return [completion](bool) { completion->finish(); };
}

} // namespace

QCoro::Task<std::unique_ptr<PrefsKeyValueStore>> PrefsKeyValueStore::create(std::shared_ptr<engine::Preferences> platform)
{
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<PrefsKeyValueStore> store(new PrefsKeyValueStore(std::move(platform)));
    if (!store->m_platform || !store->m_platform->load(&store->m_values))
        throw std::runtime_error("the preferences could not be loaded");
    co_return store;
}

std::optional<QString> PrefsKeyValueStore::readString(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    // An empty text that is stored comes back as an empty text, distinct from none.
    return *it;
}

// Both references are read before the first suspension and not after it, which lets writeJson pass
// a temporary.
QCoro::Task<void> PrefsKeyValueStore::writeString(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    auto completion = std::make_shared<Completion>();
    m_platform->setString(key, value, finisher(completion));
    if (!completion->finished)
        co_await qCoro(completion.get(), &Completion::done);
}

std::optional<PrefsKeyValueStore::Object> PrefsKeyValueStore::readJson(const QString &key) const
{
    const auto text = readString(key);
    if (!text)
        return std::nullopt;
    std::optional<Object> value = JsonRead::parse(text->toStdString());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

QCoro::Task<void> PrefsKeyValueStore::writeJson(const QString &key, const std::optional<Object> &object)
{
    if (!object)
        return remove(key);
    // Compact, with non-ASCII text left as it is. Invalid UTF-8 is replaced, where the default
    // handler would throw.
    return writeString(key, QString::fromStdString(object->dump(-1, ' ', false, Object::error_handler_t::replace)));
}

QCoro::Task<void> PrefsKeyValueStore::remove(const QString &key)
{
    m_values.remove(key);
    auto completion = std::make_shared<Completion>();
    m_platform->remove(key, finisher(completion));
    if (!completion->finished)
        co_await qCoro(completion.get(), &Completion::done);
}

} // namespace velmora

#include "prefs_key_value_store.moc"
