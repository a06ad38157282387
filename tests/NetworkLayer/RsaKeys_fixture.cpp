/*
 * Builds RSA key pairs for tests by drawing two primes and deriving the private exponent from
 * them, starting over whenever the pair cannot be used.
 */
#include "RsaKeys_fixture.h"

void GenerateTestRSAKeys(TKelmAsymKeySize Size, TKelmRSAKey& Public, TKelmRSAKey& Private) {
    const int Half = AsymKeyBytes(Size) / 2;
    for (;;) {
        TKelmBigInt P(Half), Q(Half);
        P.RandomPrime(20);
        Q.RandomPrime(20);
        // With P equal to Q, (P-1)(Q-1) would not be the totient of N.
        if (P.Compare(Q) == 0)
            continue;
        TKelmBigInt N(2 * Half);
        N.Copy(P);
        N.Multiply(Q);
        TKelmBigInt Phi(2 * Half), Q1(Half);
        Phi.Copy(P);
        Phi.SubtractByte(1);
        Q1.Copy(Q);
        Q1.SubtractByte(1);
        Phi.Multiply(Q1);
        TKelmBigInt E(4), D(2 * Half);
        E.CopyDWord(65537);
        E.Trim();
        D.Copy(E);
        // D enters as E and is inverted in place; there is no inverse when 65537 divides Phi.
        if (!D.ModInv(Phi))
            continue;
        for (TKelmRSAKey* K : {&Public, &Private}) {
            K->SetKeySize(Size);
            K->Modulus().Copy(N);
        }
        Public.Exponent().Copy(E);
        Private.Exponent().Copy(D);
        return;
    }
}
