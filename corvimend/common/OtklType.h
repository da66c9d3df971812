#pragma once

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
constexpr bool OtklTypeOf(int stored, OtklType &type)
{
    switch (stored) {
    case 0:
    case 1:
    case 2:
        type = static_cast<OtklType>(stored);
        return true;
    default:
        return false;
    }
}
