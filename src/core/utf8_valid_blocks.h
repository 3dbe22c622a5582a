// The table check of utf8_valid.cpp, written once for every vector unit.
// No include guard on purpose: utf8_valid.cpp includes this once inside
// each unit's namespace, after that unit's Bytes, kWidth and operations and
// with KL_UTF8_TARGET allowing its instructions, so each copy compiles to
// that unit's code and its operations inline.

KL_UTF8_TARGET inline bool validBlocks(const unsigned char* data, std::size_t size) {
    const Bytes table1High = table(kByte1High);
    const Bytes table1Low = table(kByte1Low);
    const Bytes table2High = table(kByte2High);
    const Bytes incompleteBelow = load(kIncompleteBelow + sizeof kIncompleteBelow - kWidth);

    Bytes previous = zero();
    Bytes error = zero();
    Bytes previousIncomplete = zero();
    alignas(32) unsigned char tail[kWidth];
    for (std::size_t at = 0; at < size; at += kWidth) {
        const unsigned char* from = data + at;
        if (size - at < kWidth) {
            // The tail padded with zeros, which are ASCII: a sequence cut off
            // by the end then meets a byte that cannot continue it.
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, from, size - at);
            from = tail;
        }
        const Bytes input = load(from);
        if (isAscii(input)) {
            error = orBits(error, previousIncomplete);
            previousIncomplete = zero();
            previous = input;
            continue;
        }
        const Bytes prev1 = before<1>(input, previous);
        const Bytes prev2 = before<2>(input, previous);
        const Bytes prev3 = before<3>(input, previous);
        const Bytes byte1High = lookUp(table1High, highNibbles(prev1));
        const Bytes byte1Low = lookUp(table1Low, lowNibbles(prev1));
        const Bytes byte2High = lookUp(table2High, highNibbles(input));
        const Bytes special = andBits(andBits(byte1High, byte1Low), byte2High);
        const Bytes third = subtractSaturated(prev2, splat(0xE0 - 0x80));
        const Bytes fourth = subtractSaturated(prev3, splat(0xF0 - 0x80));
        const Bytes mustContinue = andBits(orBits(third, fourth), splat(0x80));
        error = orBits(error, xorBits(mustContinue, special));
        previousIncomplete = subtractSaturated(input, incompleteBelow);
        previous = input;
    }
    error = orBits(error, previousIncomplete);
    return isZero(error);
}
