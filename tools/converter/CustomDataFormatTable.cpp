#include "tools/converter/CustomDataFormatTable.h"

std::array<dvConverter2::typCustomDataType, 257> CustomDataFormatTable{};

QList<dvConverter2::typCustomDataType> CustomDataFormatRecords()
{
    return QList<dvConverter2::typCustomDataType>(CustomDataFormatTable.begin(), CustomDataFormatTable.end());
}
