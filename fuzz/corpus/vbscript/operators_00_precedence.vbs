Print -2 ^ 2, 2 + 3 * 4, 2 ^ 3 ^ 2, 10 - 4 - 3
Print 7 / 2, 7 \ 2, 7 Mod 3, -7 Mod 3
Print 1 + 2 & 3 + 4, Not 1 = 2
Print 2 * -3, 2 ^ -1
