#pragma once

#include <QByteArray>
#include <QString>

namespace basemover {

/**
 * The stored form of the converter's two server passwords: pairs of hexadecimal digits of the
 * password's Windows-1251 bytes, each XORed with the high byte of a 16-bit key that advances
 * with every stored byte: key := (key + stored) * multiplier + addend (mod 65536).
 * Any program that writes DB_RemotePassword or DB_IntRemotePassword must use these constants.
 */
namespace scrambler {
inline constexpr quint16 StartValue = 0xA5C3; // 42435
inline constexpr quint16 Multiplier = 0x3D1B; // 15643
inline constexpr quint16 Addend = 0x6E2F;     // 28207
} // namespace scrambler

/** Pairs of digits to bytes: "0".."9", "A".."F" count 0..15, anything else 0; a last unpaired
 *  character is dropped. */
QByteArray HexToBytes(const QString &text);
/** The password of a stored text. */
QString DecodePassword(const QString &text);
/** The stored text of a password: upper-case digit pairs. Throws AppError for a character
 *  that Windows-1251 lacks. */
QString EncodePassword(const QString &password);

} // namespace basemover
