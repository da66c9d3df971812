#pragma once

#include <optional>

/**
 * DOCU.OTKLTYPE, the kind of an order's deviation from its total. The numbers are stored in
 * every customer's database, so they never change here.
 */
enum class OtklType : int {
    NoDeviation = 0,
    Discount = 1,
    Markup = 2,
};

/** The stored number of `type`. */
constexpr int StoredOtklType(OtklType type)
{
    return static_cast<int>(type);
}

/** The kind a stored number stands for; none for a number the program does not know. */
constexpr std::optional<OtklType> OtklTypeOf(int stored)
{
    switch (stored) {
    case 0:
    case 1:
    case 2:
        return static_cast<OtklType>(stored);
    default:
        return std::nullopt;
    }
}
