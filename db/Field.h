// One result column of a query as the server describes it, a plain value.
// Threads: made on the worker, read on any.
#pragma once

#include <QString>

struct Field
{
    enum class Kind { Text, Number, DateTime };

    QString name;            // exactly as the server reports it
    unsigned short type = 0; // the client's data type code (SQLT_*)
    Kind kind = Kind::Text;
    int size = 0;            // bytes on the server
    int precision = 0;
    int scale = 0;
};
