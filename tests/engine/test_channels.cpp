/*
 * Tests the binary message codec, the method-call codec built on it, the channels that carry its
 * bytes, and the plug-in registry. Values are encoded and decoded back, compared with exact bytes,
 * and malformed input has to end in CodecError. A channel call travels as bytes through a
 * BinaryMessenger to the handler registered under the channel's name, and the reply comes back the
 * same way. Delivery needs the event loop, so channel tests wait with QTRY macros, and the locals
 * their callbacks capture by reference must live until the answer arrives.
 */
#include "velmora/engine/method_channel.h"
#include "velmora/engine/plugin_registry.h"
#include "velmora/engine/standard_codec.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace velmora::engine;

// QFETCH and addColumn move values through Qt's meta-type system, which has to know both types.
Q_DECLARE_METATYPE(EncodableValue)
Q_DECLARE_METATYPE(Bytes)

namespace {

Bytes hex(const char *text)
{
    Bytes out;
    // fromHex skips characters that are not hex digits, so the spaces inside some literals below
    // only separate fields.
    const QByteArray raw = QByteArray::fromHex(text);
    out.assign(raw.begin(), raw.end());
    return out;
}

// Wraps an int32 in depth one-element lists: 0 gives the bare number, 2 gives [[1]].
EncodableValue nested(int depth)
{
    EncodableValue v = int32_t(1);
    for (int i = 0; i < depth; ++i)
        v = EncodableList{v};
    return v;
}

} // namespace

class TestChannels : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<EncodableValue>("value");
        QTest::newRow("null") << EncodableValue();
        QTest::newRow("true") << EncodableValue(true);
        QTest::newRow("false") << EncodableValue(false);
        QTest::newRow("int32 min") << EncodableValue(std::numeric_limits<int32_t>::min());
        QTest::newRow("int64 max") << EncodableValue(std::numeric_limits<int64_t>::max());
        // NaN differs from itself as a plain double, so this row passes only if EncodableValue's
        // comparison treats two NaNs as equal.
        QTest::newRow("float64 nan") << EncodableValue(std::nan(""));
        QTest::newRow("float64 -0") << EncodableValue(-0.0);
        QTest::newRow("empty string") << EncodableValue(std::string());
        QTest::newRow("utf8 string") << EncodableValue("Привет, مرحبا, 你好 👋");
        // The four lengths sit on the edges of the size prefix: 253 is the last to fit in one
        // byte, 254 to 65535 take a marker and two bytes, and 65536 needs a marker and four bytes.
        QTest::newRow("string of 253") << EncodableValue(std::string(253, 'a'));
        QTest::newRow("string of 254") << EncodableValue(std::string(254, 'a'));
        QTest::newRow("string of 65535") << EncodableValue(std::string(65535, 'b'));
        QTest::newRow("string of 65536") << EncodableValue(std::string(65536, 'c'));
        QTest::newRow("bytes") << EncodableValue(std::vector<uint8_t>{0, 1, 255});
        QTest::newRow("int32 array") << EncodableValue(std::vector<int32_t>{-1, 0, 7});
        QTest::newRow("int64 array") << EncodableValue(std::vector<int64_t>{1LL << 40, -5});
        QTest::newRow("float64 array") << EncodableValue(std::vector<double>{0.5, -1e300});
        QTest::newRow("empty list") << EncodableValue(EncodableList{});
        QTest::newRow("mixed list") << EncodableValue(EncodableList{EncodableValue(), true, int32_t(3), "x",
                                                                     std::vector<double>{1.5}, 2.5});
        // The keys are neither sorted nor of one type.
        QTest::newRow("map keeps order") << EncodableValue(EncodableMap{{"z", int32_t(1)}, {"a", EncodableList{}},
                                                                        {int32_t(5), EncodableMap{{"k", "v"}}}});
        // roundTrip wraps each value in one more list, so 101 levels have to decode.
        QTest::newRow("deep but allowed") << nested(100);
    }
    void roundTrip()
    {
        QFETCH(EncodableValue, value);
        const Bytes bytes = StandardMessageCodec::encode(value);
        QVERIFY(StandardMessageCodec::decode(bytes) == value);
        // Any value also survives sitting behind an odd prefix, where alignment matters.
        Bytes list = StandardMessageCodec::encode(EncodableList{true, value});
        // The list header 0c 02 and the 01 for true take three bytes, which puts the value's type
        // byte at offset 3. A float64 then needs 4 padding bytes to reach offset 8, where on its
        // own it needs 7.
        QVERIFY(StandardMessageCodec::decode(list) == EncodableValue(EncodableList{true, value}));
    }

    void wireFormat_data()
    {
        QTest::addColumn<EncodableValue>("value");
        QTest::addColumn<Bytes>("bytes");
        QTest::newRow("null") << EncodableValue() << hex("00");
        QTest::newRow("int32") << EncodableValue(int32_t(1)) << hex("0301000000");
        QTest::newRow("int64") << EncodableValue(int64_t(-2)) << hex("04feffffffffffffff");
        // The type byte is followed by seven bytes of padding, so the little-endian double starts
        // at offset 8.
        QTest::newRow("float64 aligned to 8") << EncodableValue(1.0) << hex("0600000000000000000000000000f03f");
        QTest::newRow("string") << EncodableValue("hi") << hex("07026869");
        // 08 is the type, fe announces a two-byte size, and fe 00 is 254 in little-endian order;
        // 254 zero bytes follow the four header bytes.
        QTest::newRow("size 254 takes three bytes") << EncodableValue(std::vector<uint8_t>(254, 0))
                                                    << [] { Bytes b = hex("08fefe00"); b.resize(4 + 254, 0); return b; }();
        // Type and count fill two bytes and two more pad them, so the first element starts at
        // offset 4.
        QTest::newRow("int32 array aligned to 4") << EncodableValue(std::vector<int32_t>{1}) << hex("09010000" "01000000");
        QTest::newRow("list") << EncodableValue(EncodableList{true, false}) << hex("0c020102");
        // One entry: the key is the string 07 01 61, "a", and the value is the single null byte
        // 00.
        QTest::newRow("map") << EncodableValue(EncodableMap{{"a", EncodableValue()}}) << hex("0d0107016100");
    }
    void wireFormat()
    {
        QFETCH(EncodableValue, value);
        QFETCH(Bytes, bytes);
        QCOMPARE(StandardMessageCodec::encode(value), bytes);
    }

    void malformed_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::newRow("empty") << Bytes{};
        QTest::newRow("unknown type") << hex("63");
        QTest::newRow("truncated int32") << hex("030100");
        QTest::newRow("truncated int64") << hex("04010203");
        QTest::newRow("float64 without padding") << hex("06000000");
        QTest::newRow("string longer than buffer") << hex("0705616263");
        QTest::newRow("size prefix cut") << hex("07fe01");
        // Claims 4294967295 bytes with none behind them. Only CodecError passes, so a failed
        // allocation of that size would not do.
        QTest::newRow("huge 32-bit size") << hex("07ffffffffff");
        // c3 opens a two-byte sequence, but 28 is not a continuation byte.
        QTest::newRow("invalid utf8") << hex("0702c328");
        // These three bytes would spell U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("utf8 surrogate") << hex("0703eda080");
        // c0 80 spells U+0000 in two bytes where one is enough.
        QTest::newRow("overlong utf8") << hex("0702c080");
        // The count is 0x10000000, or 268435456 elements of 8 bytes: 2^31 bytes, too many for a
        // signed 32-bit size. The last two bytes are the padding up to offset 8, so no element is
        // present.
        QTest::newRow("int64 array count lies") << hex("0aff00000010" "0000");
        QTest::newRow("list count lies") << hex("0cff00000010");
        QTest::newRow("map missing value") << hex("0d010701 61");
        // The first 00 is a complete null; decoding has to use up the whole buffer, so the second
        // one is an error.
        QTest::newRow("trailing bytes") << hex("0000");
        // Byte 12 is 0c, the list type, and also serves as the count, so every two bytes open
        // another list: 50000 levels, enough to threaten the stack of a recursive decoder without
        // a depth limit.
        QTest::newRow("nesting bomb") << Bytes(100000, 12) ;
    }
    void malformed()
    {
        QFETCH(Bytes, bytes);
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMessageCodec::decode(bytes));
    }

    void methodCodec()
    {
        const MethodCall call{"setEnabled", true};
        const MethodCall back = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
        QCOMPARE(back.method, call.method);
        QVERIFY(back.arguments == call.arguments);

        auto ok = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(int32_t(4)));
        QCOMPARE(ok.kind, MethodResult::Kind::Success);
        QVERIFY(ok.value == EncodableValue(int32_t(4)));

        auto err = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("E", "why", "more"));
        QCOMPARE(err.kind, MethodResult::Kind::Error);
        QCOMPARE(err.errorCode, std::string("E"));
        QCOMPARE(err.errorMessage, std::string("why"));
        QVERIFY(err.value == EncodableValue("more"));

        // An empty reply is how "not implemented" travels; it has no envelope byte.
        QCOMPARE(StandardMethodCodec::decodeEnvelope({}).kind, MethodResult::Kind::NotImplemented);
    }

    void malformedEnvelopes_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::newRow("unknown envelope") << hex("0200");
        QTest::newRow("success without value") << hex("00");
        // The code is the int32 1, followed by a null message and null details, so the type of the
        // code is the only thing wrong.
        QTest::newRow("error code not a string") << hex("01030100000000 00");
        // Code "E" and a null message are there, but the buffer ends before the details.
        QTest::newRow("error missing details") << hex("0107014500");
        QTest::newRow("trailing") << hex("000000");
    }
    void malformedEnvelopes()
    {
        QFETCH(Bytes, bytes);
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeEnvelope(bytes));
    }

    void methodCallNameMustBeText()
    {
        // Both values are well formed on their own; the call is refused because an int32 stands
        // where the name belongs.
        Bytes b = StandardMessageCodec::encode(int32_t(1));
        StandardMessageCodec::write(b, EncodableValue());
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeMethodCall(b));
    }

    void channelCallAndReply()
    {
        BinaryMessenger messenger;
        MethodChannel host(messenger, "test/channel");
        host.setMethodCallHandler([](const MethodCall &call, const MethodResponder &reply) {
            if (call.method == "echo")
                reply.success(call.arguments);
            else if (call.method == "fail")
                reply.error("bad", "it failed");
            else
                reply.notImplemented();
        });

        std::vector<MethodResult> results;
        // A second channel object with the same name: the two meet only through the messenger.
        MethodChannel caller(messenger, "test/channel");
        caller.invokeMethod("echo", "hello", [&](const MethodResult &r) { results.push_back(r); });
        caller.invokeMethod("fail", {}, [&](const MethodResult &r) { results.push_back(r); });
        caller.invokeMethod("other", {}, [&](const MethodResult &r) { results.push_back(r); });
        // Nothing is answered inside the caller's own call.
        QVERIFY(results.empty());
        QTRY_COMPARE(results.size(), size_t(3));
        QCOMPARE(results[0].kind, MethodResult::Kind::Success);
        QVERIFY(results[0].value == EncodableValue("hello"));
        QCOMPARE(results[1].kind, MethodResult::Kind::Error);
        QCOMPARE(results[1].errorCode, std::string("bad"));
        QCOMPARE(results[2].kind, MethodResult::Kind::NotImplemented);
    }

    void channelWithoutHandlerIsNotImplemented()
    {
        BinaryMessenger messenger;
        std::optional<MethodResult> result;
        // The channel is a temporary, gone at the end of this statement, so the answer must arrive
        // without it.
        MethodChannel(messenger, "nobody").invokeMethod("x", {}, [&](const MethodResult &r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->kind, MethodResult::Kind::NotImplemented);
    }

    void handlerThatNeverRepliesStillReleasesTheCaller()
    {
        BinaryMessenger messenger;
        // The handler returns without using its responder. The caller must still hear back, with
        // the same result as if no handler existed.
        MethodChannel(messenger, "silent").setMethodCallHandler([](const MethodCall &, const MethodResponder &) {});
        std::optional<MethodResult> result;
        MethodChannel(messenger, "silent").invokeMethod("x", {}, [&](const MethodResult &r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->kind, MethodResult::Kind::NotImplemented);
    }


    // A caller awaiting an answer is never left waiting for ever: a suspended coroutine would leak.
    void messengerGoneFirstStillAnswersOnce_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("kind");
        QTest::newRow("before the call was handled") << 0 << int(MethodResult::Kind::NotImplemented);
        QTest::newRow("reply kept by the handler") << 1 << int(MethodResult::Kind::NotImplemented);
        QTest::newRow("answer on its way") << 2 << int(MethodResult::Kind::Success);
    }

    void messengerGoneFirstStillAnswersOnce()
    {
        QFETCH(int, stage);
        QFETCH(int, kind);
        int calls = 0;
        std::optional<MethodResult> result;
        // Declared outside the block so that a kept reply outlives the messenger.
        BinaryReply kept;
        {
            BinaryMessenger messenger;
            messenger.setHandler("c", [&](const Bytes &, BinaryReply r) { kept = std::move(r); });
            MethodChannel(messenger, "c").invokeMethod("x", {}, [&](const MethodResult &r) {
                ++calls;
                result = r;
            });
            // Stage 0 runs no events, so the handler has not been called when the messenger goes.
            if (stage > 0)
                QTRY_VERIFY(bool(kept));
            // The exchange empties kept before the call, so the block after the messenger's end is
            // skipped in stage 2. The answer is given but not yet delivered, which is why calls is
            // still 0 below.
            if (stage == 2)
                std::exchange(kept, nullptr)(StandardMethodCodec::encodeSuccessEnvelope(int32_t(7)));
            QCOMPARE(calls, 0);
        }
        // Reached in stage 1 only: the messenger's end did not answer for the handler, and the
        // late empty reply now does.
        if (kept) {
            QCOMPARE(calls, 0);
            std::exchange(kept, nullptr)({});
        }
        QCOMPARE(calls, 1);
        QCOMPARE(int(result->kind), kind);
        // One more turn of the event loop would bring out a second, duplicate answer.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }

    void malformedCallAndReplyAreErrorsNotCrashes()
    {
        BinaryMessenger messenger;
        bool handlerRan = false;
        MethodChannel(messenger, "c").setMethodCallHandler([&](const MethodCall &, const MethodResponder &r) {
            handlerRan = true;
            r.success();
        });
        std::optional<Bytes> reply;
        // A string that claims three bytes and holds one, sent past the channel's own encoder. The
        // sender gets an error envelope and the handler never sees the call.
        messenger.send("c", hex("0703ff"), [&](const Bytes &b) { reply = b; });
        QTRY_VERIFY(reply.has_value());
        QVERIFY(!handlerRan);
        QCOMPARE(StandardMethodCodec::decodeEnvelope(*reply).errorCode, std::string("malformed_call"));

        // 05 is neither the success nor the error envelope, so here the calling side has to turn
        // the reply into an error result.
        messenger.setHandler("garbage", [](const Bytes &, BinaryReply r) { r(hex("0563")); });
        std::optional<MethodResult> result;
        MethodChannel(messenger, "garbage").invokeMethod("x", {}, [&](const MethodResult &r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->errorCode, std::string("malformed_reply"));
    }

    void registryKeepsOrderAndTypes()
    {
        struct Named : Plugin {
            int tag = 0;
        };
        BinaryMessenger messenger;
        PluginRegistry registry(messenger);
        auto a = std::make_shared<Named>();
        a->tag = 1;
        // "b" is registered before "a" so that a sorted list of names would fail. It holds a plain
        // Plugin, which is why asking for it as Named gives null below.
        registry.registrarForPlugin("b").publish(std::make_shared<Plugin>());
        registry.registrarForPlugin("a").publish(a);
        QCOMPARE(registry.names(), (std::vector<std::string>{"b", "a"}));
        QCOMPARE(registry.get<Named>("a")->tag, 1);
        QVERIFY(!registry.get<Named>("b"));
        QVERIFY(!registry.find("c"));
    }
};

QTEST_MAIN(TestChannels)
#include "test_channels.moc"
