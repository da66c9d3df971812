#pragma once

#include "core/AppError.h"

namespace corv::data {

/**
 * An error of a cached list or one of its fields (a required field left empty, a value that
 * does not fit, a change outside the edit state, an unknown field). Like a DatabaseError it
 * belongs to the database layer, and the application shows it in the database error window.
 */
class DataError : public AppError
{
public:
    using AppError::AppError;
    QString typeName() const override { return QStringLiteral("DataError"); }
};

} // namespace corv::data
