d = #1/31/2020#
Print d + 1, TypeName(d + 1), d - #1/1/2020#
Print 1 & 2, "b" > "a", "abc" = "abc", "" = Empty
