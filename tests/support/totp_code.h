/*
 * Turns a base32 secret and a Unix time into a six-digit string, so a test can work out the code
 * itself.
 */
#pragma once

// The code an authenticator app shows for a base32 key at a moment (RFC 6238, 30-second steps).
#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QString>

namespace velmora::test {

inline QString totpAt(const QString &secret, qint64 unixSeconds)
{
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray key;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : secret) {
        buffer = (buffer << 5) | quint32(alphabet.indexOf(char(c.toUpper().unicode())));
        // Five bits come in per character and a byte goes out once eight are waiting; bits left at
        // the end are dropped.
        if ((bits += 5) >= 8) {
            key += char((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    QByteArray counter(8, 0);
    quint64 step = quint64(unixSeconds / 30);
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // The low four bits give 0 to 15, so the four bytes read end at index 18 at most, inside the
    // 20-byte SHA-1 result.
    const int offset = mac[19] & 0x0f;
    const quint32 binary = (quint32(mac[offset] & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16)
        | (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace velmora::test
