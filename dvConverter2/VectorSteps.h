#pragma once

#include <QList>

namespace dvConverter2 {

// ConvertBytes takes the processor's vector steps where the notation has them (hexadecimal):
// 16 bytes a step on processors with SSSE3, 64 on those with the AVX-512 byte instructions.
// Each writes exactly what the plain steps (None) write.
enum class VectorSteps { None, Bytes16, Bytes64 };

// The steps this processor has, None first.
QList<VectorSteps> availableVectorSteps();

// Which steps ConvertBytes takes from now on, in the whole process (the tests hold each
// against the plain steps); steps the processor lacks give back the widest it has. Returns
// the steps taken until now.
VectorSteps setVectorSteps(VectorSteps steps);

} // namespace dvConverter2
