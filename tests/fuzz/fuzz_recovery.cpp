// Fuzzing the recovery file reader with any bytes: it must never crash, hang or read a state the program could not
// hold, and what it reads must come back unchanged through the writer. The same bytes read as names (any UTF-16,
// unpaired surrogates included) must make an exchange that the writer and the reader carry over exactly, or that
// the reader refuses as one that does not hold together.

#include "recovery/RecoveryFormat.h"
#include "session/Session.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "recovery file: %s\n", what);
    std::abort();
}

bool selectionFits(int row, qsizetype size)
{
    return row >= -1 && row < size;
}

// Names cut from the bytes as UTF-16: a zero unit ends a name.
RecoveryState stateOfUnits(const std::uint8_t* data, std::size_t size)
{
    RecoveryState state;
    QString name;
    int names = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
        if (unit != 0) {
            name += QChar(unit);
            continue;
        }
        switch (names++ % 3) {
        case 0:
            state.givers.append(name);
            break;
        case 1:
            state.recipients.append(name);
            break;
        default:
            state.results.append({name, state.givers.constLast()});
            break;
        }
        name.clear();
    }
    state.givers.append(name);
    // The pools of a real exchange always hold as many names; fill the shorter one from the other so that most
    // inputs reach the exact round trip rather than the refusal.
    while (state.recipients.size() < state.givers.size())
        state.recipients.append(state.givers.at(state.recipients.size()));
    while (state.givers.size() < state.recipients.size())
        state.givers.append(state.recipients.at(state.givers.size()));
    state.selectedGiver = int(state.givers.size()) - 1;
    state.resultsSaved = size % 2 == 1;
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 1) {
        const RecoveryState state = stateOfUnits(data + 1, size - 1);
        const RecoveryReading reading = readRecoveryText(recoveryText(state));
        // Names cut this way rarely make pools of one size; such an exchange is never kept by the program, and the
        // reader must set it aside with its reason rather than restore it.
        if (!recoveryStateSense(state).isEmpty()) {
            if (reading.state || reading.refusal != RecoveryReading::Refusal::Senseless)
                fail("an exchange that does not hold together was not refused as such");
            return 0;
        }
        if (!reading.state || !(*reading.state == state))
            fail("an exchange did not come back exactly");
        return 0;
    }

    const RecoveryReading reading =
        readRecoveryText(QByteArrayView(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    if (!reading.state) {
        if (reading.error.isEmpty())
            fail("refused without a reason");
        return 0;
    }
    const RecoveryState& state = *reading.state;
    if (state.givers.size() > Session::MaxNames || state.recipients.size() > Session::MaxNames ||
        state.results.size() > Session::MaxNames)
        fail("more names than the pools hold");
    if (!selectionFits(state.selectedGiver, state.givers.size()) ||
        !selectionFits(state.selectedRecipient, state.recipients.size()) ||
        !selectionFits(state.selectedResult, state.results.size()))
        fail("a selection outside its list");
    const RecoveryReading again = readRecoveryText(recoveryText(state));
    if (!again.state || !(*again.state == state))
        fail("what was read does not read back the same");
    return 0;
}
