#pragma once

namespace dvConverter2 {

// ConvertBytes takes the processor's vector steps where it has them and the notation has
// them: hexadecimal on processors with the 64-byte vector instructions on bytes. Each writes
// exactly what the plain steps write.
bool haveVectorSteps();

// Turns the vector steps off or back on for the whole process (the tests hold the plain steps
// against them); returns whether they were on.
bool setVectorSteps(bool on);

} // namespace dvConverter2
