#pragma once

#include "NetworkLayer/cipher/CipherRSA.h"

// A fresh RSA key pair of the given size, made with the big-integer operations of the cipher
// library: Public holds (n, 65537), Private (n, d).
void GenerateTestRSAKeys(TKelmAsymKeySize Size, TKelmRSAKey& Public, TKelmRSAKey& Private);
