// The opponents of the six halls. Rows 0-116 are the halls' regulars (rating
// level = hall, rating 1000 + 250 x level) and bosses (one level higher, one
// stake: rows 4, 55, 100, 30 and 81 for halls 0-4, row 95 a second such row in
// hall 4, row 11 the final boss); rows 117-127 play off the 250-point grid.
#include "game/roster.h"

// A row's position is its identity: RosterRow indexes by it, and the written rows repeat it in
// rowIndex, so inserting or reordering entries would shift every later row away from its number.
// Row 4 shows how the values read: stake 500 to 500, hall 0, hallHigh 0, rowIndex 4, parameter 24,
// rating 1250 = 1000 + 250 x 1, level 1. The table is not const because BindProfilesToRoster
// writes into it. The rows left out at the end start zeroed, with null names and texts, so they
// must not be displayed before that bind.
RosterEntry rosterTable[kRosterRows] = {
    {"Slick Vera", "Otis Horne",
     "Slick Vera plays at the Pit Stop and will bank a ball before cutting it.",
     200, 1600, 2, 0, 0, 5, 1500, 2, {0, 0}},  // 0
    {"Break Edna", "Homer Quigley",
     "Break Edna plays at the Garage and chalks after every shot, twice.",
     10, 100, 0, 0, 1, 31, 1000, 0, {0, 0}},  // 1
    {"Little Otis", "Jasper Brandt",
     "Little Otis plays at the Pit Stop and hums while lining up.",
     600, 6000, 2, 0, 2, 0, 1500, 2, {0, 0}},  // 2
    {"Dusty Luther", "Nell Truesdale",
     "Dusty Luther plays at Deep Pockets and plays fast and gets faster when behind.",
     1800, 18000, 3, 0, 3, 18, 1750, 3, {0, 0}},  // 3
    {"Break Opal", "Ruby Harlan",
     "Break Opal runs the Garage. Beat Break Opal for the stake and the door to the next hall opens; lose and Break Opal keeps your money and your pride.",
     500, 500, 0, 0, 4, 24, 1250, 1, {0, 0}},  // 4
    {"Slick Dot", "Otis Barrow",
     "Slick Dot plays at the Hawg Pen and never leaves a ball hanging in the jaws.",
     100, 500, 1, 0, 5, 27, 1250, 1, {0, 0}},  // 5
    {"Big Silas", "Homer Petrov",
     "Big Silas plays at the Pit Stop and plays fast and gets faster when behind.",
     600, 2400, 2, 0, 6, 29, 1500, 2, {0, 0}},  // 6
    {"Chalky Ned", "Gus Dobbs",
     "Chalky Ned plays at the Hawg Pen and plays the percentages and the percentages usually pay.",
     50, 250, 1, 0, 7, 10, 1250, 1, {0, 0}},  // 7
    {"Smokey Otis", "Otis Tolliver",
     "Smokey Otis plays at Hard Times and never leaves a ball hanging in the jaws.",
     4000, 16000, 4, 0, 8, 8, 2000, 4, {0, 0}},  // 8
    {"Chalky Rufus", "Elmer Pruitt",
     "Chalky Rufus plays at the Garage and will bank a ball before cutting it.",
     30, 150, 0, 0, 9, 2, 1000, 0, {0, 0}},  // 9
    {"Nine Ball Elmer", "Homer Pike",
     "Nine Ball Elmer plays at the Pit Stop and never says a word until the last ball drops.",
     600, 4800, 2, 0, 10, 32, 1500, 2, {0, 0}},  // 10
    {"Tobbin", "Dot Marsh",
     "Tobbin owns the Beach House and every table in it. Nobody has taken a match off Tobbin in years, and Tobbin does not intend to start losing now.",
     100000, 100000, 5, 0, 11, 16, 2250, 5, {0, 0}},  // 11
    {"Sly Ruby", "Flo Mendez",
     "Sly Ruby plays at Hard Times and chalks after every shot, twice.",
     2000, 8000, 4, 0, 12, 11, 2000, 4, {0, 0}},  // 12
    {"Dizzy Boyd", "Opal Lindqvist",
     "Dizzy Boyd plays at the Garage and leaves safeties that make grown players sigh.",
     20, 100, 0, 0, 13, 3, 1000, 0, {0, 0}},  // 13
    {"Corner Rufus", "Cyrus Quigley",
     "Corner Rufus plays at the Pit Stop and shoots with a house cue out of spite.",
     600, 4800, 2, 0, 14, 24, 1500, 2, {0, 0}},  // 14
    {"Dusty Silas", "Edna Dobbs",
     "Dusty Silas plays at the Pit Stop and likes the long rail more than anyone should.",
     600, 2400, 2, 0, 15, 29, 1500, 2, {0, 0}},  // 15
    {"Break Flo", "Silas Ogden",
     "Break Flo plays at Hard Times and leaves safeties that make grown players sigh.",
     4000, 16000, 4, 0, 16, 20, 2000, 4, {0, 0}},  // 16
    {"Big Jasper", "Jasper Haskins",
     "Big Jasper plays at the Garage and hums while lining up.",
     20, 80, 0, 0, 17, 16, 1000, 0, {0, 0}},  // 17
    {"Chalky Hattie", "Lottie Harlan",
     "Chalky Hattie plays at Hard Times and learned the game on a table with a dead cushion.",
     4000, 40000, 4, 0, 18, 7, 2081, 4, {0, 0}},  // 18
    {"Little Clem", "Winnie Marsh",
     "Little Clem plays at Deep Pockets and hates the break and loves the run-out.",
     1800, 9000, 3, 0, 19, 26, 1750, 3, {0, 0}},  // 19
    {"Doc Gus", "Ida Haskins",
     "Doc Gus plays at the Hawg Pen and never leaves a ball hanging in the jaws.",
     50, 500, 1, 0, 20, 25, 1250, 1, {0, 0}},  // 20
    {"Sly Lou", "Lottie Ambrose",
     "Sly Lou plays at Deep Pockets and likes the long rail more than anyone should.",
     600, 2400, 3, 0, 21, 13, 1750, 3, {0, 0}},  // 21
    {"Rail Ned", "Amos Kettle",
     "Rail Ned plays at Deep Pockets and has not paid for a drink here in years.",
     1200, 4800, 3, 0, 22, 15, 1750, 3, {0, 0}},  // 22
    {"Rusty Lottie", "Luther Dobbs",
     "Rusty Lottie plays at Hard Times and has not paid for a drink here in years.",
     4000, 40000, 4, 0, 23, 18, 2000, 4, {0, 0}},  // 23
    {"Bank Shot Vera", "Ruby Kimura",
     "Bank Shot Vera plays at the Hawg Pen and keeps a lucky cube in a shirt pocket.",
     100, 400, 1, 0, 24, 8, 1250, 1, {0, 0}},  // 24
    {"Steady Lou", "Vera Quigley",
     "Steady Lou plays at Deep Pockets and hums while lining up.",
     600, 3000, 3, 0, 25, 33, 1750, 3, {0, 0}},  // 25
    {"Dusty Ned", "Pearl Moreau",
     "Dusty Ned plays at the Garage and gives away nothing, not even a smile.",
     10, 50, 0, 0, 26, 4, 1000, 0, {0, 0}},  // 26
    {"Sharp Pearl", "Ida Wrenfield",
     "Sharp Pearl plays at Hard Times and hums while lining up.",
     4000, 32000, 4, 0, 27, 0, 2000, 4, {0, 0}},  // 27
    {"Sly Homer", "Clem Dobbs",
     "Sly Homer plays at Hard Times and chalks after every shot, twice.",
     6000, 60000, 4, 0, 28, 24, 2000, 4, {0, 0}},  // 28
    {"Quick Trudy", "Rufus Fenwick",
     "Quick Trudy plays at Hard Times and hums while lining up.",
     4000, 20000, 4, 0, 29, 33, 2000, 4, {0, 0}},  // 29
    {"Nine Ball Rufus", "Winnie Kimura",
     "Nine Ball Rufus runs Deep Pockets. Beat Nine Ball Rufus for the stake and the door to the next hall opens; lose and Nine Ball Rufus keeps your money and your pride.",
     15000, 15000, 3, 0, 30, 11, 2000, 4, {0, 0}},  // 30
    {"Sharp Gus", "Floyd Castell",
     "Sharp Gus plays at Hard Times and draws the cue ball back like it is on a string.",
     2000, 16000, 4, 0, 31, 18, 2000, 4, {0, 0}},  // 31
    {"Slick Ida", "Boyd Kimura",
     "Slick Ida plays at the Pit Stop and shoots with a house cue out of spite.",
     200, 1600, 2, 0, 32, 26, 1500, 2, {0, 0}},  // 32
    {"Quick Mabel", "Flo Haskins",
     "Quick Mabel plays at Hard Times and likes the long rail more than anyone should.",
     4000, 40000, 4, 0, 33, 28, 2000, 4, {0, 0}},  // 33
    {"Sly Trudy", "Floyd Castell",
     "Sly Trudy plays at Deep Pockets and likes the long rail more than anyone should.",
     600, 3000, 3, 0, 34, 11, 1750, 3, {0, 0}},  // 34
    {"Sunny Clem", "Opal Pruitt",
     "Sunny Clem plays at Deep Pockets and gives away nothing, not even a smile.",
     1800, 9000, 3, 0, 35, 17, 1750, 3, {0, 0}},  // 35
    {"Sharp Amos", "Edna Salazar",
     "Sharp Amos plays at the Garage and never says a word until the last ball drops.",
     20, 200, 0, 0, 36, 14, 1000, 0, {0, 0}},  // 36
    {"Nine Ball Amos", "Silas Mendez",
     "Nine Ball Amos plays at Hard Times and chalks after every shot, twice.",
     2000, 16000, 4, 0, 37, 24, 2000, 4, {0, 0}},  // 37
    {"Lucky Clem", "Opal Pike",
     "Lucky Clem plays at the Garage and likes the long rail more than anyone should.",
     10, 40, 0, 0, 38, 8, 1000, 0, {0, 0}},  // 38
    {"Masse Homer", "Otis Tolliver",
     "Masse Homer plays at the Pit Stop and has not paid for a drink here in years.",
     200, 800, 2, 0, 39, 12, 1500, 2, {0, 0}},  // 39
    {"Lefty Virgil", "Edna Brandt",
     "Lefty Virgil plays at Deep Pockets and learned the game on a table with a dead cushion.",
     600, 3000, 3, 0, 40, 15, 1750, 3, {0, 0}},  // 40
    {"Bank Shot Ida", "Cyrus Okafor",
     "Bank Shot Ida plays at the Pit Stop and leaves safeties that make grown players sigh.",
     600, 4800, 2, 0, 41, 34, 1500, 2, {0, 0}},  // 41
    {"Slick Pearl", "Abner Ogden",
     "Slick Pearl plays at Deep Pockets and learned the game on a table with a dead cushion.",
     1800, 9000, 3, 0, 42, 24, 1750, 3, {0, 0}},  // 42
    {"Dusty Abner", "Boyd Fenwick",
     "Dusty Abner plays at Hard Times and will bank a ball before cutting it.",
     6000, 24000, 4, 0, 43, 16, 2000, 4, {0, 0}},  // 43
    {"Rail Nell", "Lou Salazar",
     "Rail Nell plays at Hard Times and draws the cue ball back like it is on a string.",
     2000, 8000, 4, 0, 44, 20, 2000, 4, {0, 0}},  // 44
    {"Big Vera", "Gus Dobbs",
     "Big Vera plays at Deep Pockets and leaves safeties that make grown players sigh.",
     600, 6000, 3, 0, 45, 23, 1750, 3, {0, 0}},  // 45
    {"Lefty Nell", "Vera Salazar",
     "Lefty Nell plays at the Garage and keeps a lucky cube in a shirt pocket.",
     30, 120, 0, 0, 46, 26, 1000, 0, {0, 0}},  // 46
    {"Bank Shot Otis", "Elmer Harlan",
     "Bank Shot Otis plays at the Pit Stop and leaves safeties that make grown players sigh.",
     600, 4800, 2, 0, 47, 29, 1500, 2, {0, 0}},  // 47
    {"Little Opal", "Elmer Okafor",
     "Little Opal plays at the Hawg Pen and can kick out of any snooker you leave.",
     100, 1000, 1, 0, 48, 28, 1250, 1, {0, 0}},  // 48
    {"Break Cyrus", "Homer Okafor",
     "Break Cyrus plays at Deep Pockets and hums while lining up.",
     600, 4800, 3, 0, 49, 7, 1750, 3, {0, 0}},  // 49
    {"Chalky Floyd", "Virgil Tolliver",
     "Chalky Floyd plays at the Hawg Pen and keeps a lucky cube in a shirt pocket.",
     50, 400, 1, 0, 50, 1, 1250, 1, {0, 0}},  // 50
    {"Quick Gus", "Virgil Tolliver",
     "Quick Gus plays at the Hawg Pen and will bank a ball before cutting it.",
     50, 250, 1, 0, 51, 9, 1250, 1, {0, 0}},  // 51
    {"Little Edna", "Silas Quigley",
     "Little Edna plays at the Hawg Pen and plays every rack like the money is already in the pocket.",
     150, 750, 1, 0, 52, 16, 1250, 1, {0, 0}},  // 52
    {"Lefty Silas", "Boyd Castell",
     "Lefty Silas plays at Deep Pockets and never says a word until the last ball drops.",
     1200, 9600, 3, 0, 53, 8, 1750, 3, {0, 0}},  // 53
    {"Steady Hattie", "Amos Quigley",
     "Steady Hattie plays at the Hawg Pen and never says a word until the last ball drops.",
     50, 500, 1, 0, 54, 30, 1250, 1, {0, 0}},  // 54
    {"Quick Nell", "Boyd Pruitt",
     "Quick Nell runs the Hawg Pen. Beat Quick Nell for the stake and the door to the next hall opens; lose and Quick Nell keeps your money and your pride.",
     1500, 1500, 1, 0, 55, 17, 1500, 2, {0, 0}},  // 55
    {"Smokey Abner", "Edna Wrenfield",
     "Smokey Abner plays at Hard Times and learned the game on a table with a dead cushion.",
     6000, 30000, 4, 0, 56, 22, 2000, 4, {0, 0}},  // 56
    {"Dusty Gus", "Virgil Brandt",
     "Dusty Gus plays at the Pit Stop and hums while lining up.",
     600, 4800, 2, 0, 57, 16, 1500, 2, {0, 0}},  // 57
    {"Rail Flo", "Luther Dobbs",
     "Rail Flo plays at Hard Times and gives away nothing, not even a smile.",
     2000, 16000, 4, 0, 58, 9, 2000, 4, {0, 0}},  // 58
    {"Lucky Ida", "Etta Tolliver",
     "Lucky Ida plays at the Garage and has not paid for a drink here in years.",
     10, 80, 0, 0, 59, 5, 1000, 0, {0, 0}},  // 59
    {"Dusty Lottie", "Nell Petrov",
     "Dusty Lottie plays at the Garage and swears the table rolls off toward the door.",
     30, 240, 0, 0, 60, 19, 1000, 0, {0, 0}},  // 60
    {"Little Vera", "Abner Moreau",
     "Little Vera plays at Deep Pockets and talks the whole time you are down on a shot.",
     1800, 18000, 3, 0, 61, 29, 1750, 3, {0, 0}},  // 61
    {"Break Pearl", "Nell Ogden",
     "Break Pearl plays at Deep Pockets and learned the game on a table with a dead cushion.",
     1200, 9600, 3, 0, 62, 30, 1750, 3, {0, 0}},  // 62
    {"Quick Winnie", "Ida Okafor",
     "Quick Winnie plays at Deep Pockets and has not paid for a drink here in years.",
     600, 6000, 3, 0, 63, 16, 1750, 3, {0, 0}},  // 63
    {"Sunny Jasper", "Opal Moreau",
     "Sunny Jasper plays at Deep Pockets and keeps a lucky cube in a shirt pocket.",
     1800, 7200, 3, 0, 64, 8, 1750, 3, {0, 0}},  // 64
    {"Bank Shot Nell", "Opal Salazar",
     "Bank Shot Nell plays at the Garage and will bank a ball before cutting it.",
     10, 80, 0, 0, 65, 15, 1000, 0, {0, 0}},  // 65
    {"Dusty Opal", "Homer Barrow",
     "Dusty Opal plays at Deep Pockets and talks the whole time you are down on a shot.",
     1200, 12000, 3, 0, 66, 6, 1750, 3, {0, 0}},  // 66
    {"Dizzy Clem", "Nell Pruitt",
     "Dizzy Clem plays at Hard Times and hates the break and loves the run-out.",
     2000, 10000, 4, 0, 67, 29, 2000, 4, {0, 0}},  // 67
    {"Slick Rufus", "Silas Ashby",
     "Slick Rufus plays at the Hawg Pen and learned the game on a table with a dead cushion.",
     150, 1500, 1, 0, 68, 19, 1250, 1, {0, 0}},  // 68
    {"Lucky Virgil", "Silas Kimura",
     "Lucky Virgil plays at the Garage and can kick out of any snooker you leave.",
     10, 40, 0, 0, 69, 28, 1000, 0, {0, 0}},  // 69
    {"Doc Amos", "Trudy Quigley",
     "Doc Amos plays at Hard Times and can kick out of any snooker you leave.",
     2000, 16000, 4, 0, 70, 23, 2000, 4, {0, 0}},  // 70
    {"Sharp Lou", "Luther Ambrose",
     "Sharp Lou plays at the Hawg Pen and plays fast and gets faster when behind.",
     100, 500, 1, 0, 71, 23, 1250, 1, {0, 0}},  // 71
    {"Smokey Opal", "Amos Truesdale",
     "Smokey Opal plays at Deep Pockets and learned the game on a table with a dead cushion.",
     600, 6000, 3, 0, 72, 30, 1750, 3, {0, 0}},  // 72
    {"Quick Opal", "Nell Ashby",
     "Quick Opal plays at the Pit Stop and plays the percentages and the percentages usually pay.",
     200, 2000, 2, 0, 73, 29, 1500, 2, {0, 0}},  // 73
    {"Bank Shot Winnie", "Cyrus Pruitt",
     "Bank Shot Winnie plays at Hard Times and learned the game on a table with a dead cushion.",
     6000, 48000, 4, 0, 74, 29, 2000, 4, {0, 0}},  // 74
    {"Dizzy Nell", "Clem Kettle",
     "Dizzy Nell plays at Hard Times and has not paid for a drink here in years.",
     4000, 32000, 4, 0, 75, 2, 2000, 4, {0, 0}},  // 75
    {"Quick Rufus", "Lottie Quigley",
     "Quick Rufus plays at the Garage and plays the percentages and the percentages usually pay.",
     10, 50, 0, 0, 76, 26, 1000, 0, {0, 0}},  // 76
    {"Kick Ruby", "Ned Moreau",
     "Kick Ruby plays at Deep Pockets and keeps a lucky cube in a shirt pocket.",
     600, 6000, 3, 0, 77, 9, 1750, 3, {0, 0}},  // 77
    {"Sunny Otis", "Trudy Ogden",
     "Sunny Otis plays at Deep Pockets and plays every rack like the money is already in the pocket.",
     1200, 4800, 3, 0, 78, 18, 1750, 3, {0, 0}},  // 78
    {"Sharp Mabel", "Mabel Mendez",
     "Sharp Mabel plays at the Pit Stop and chalks after every shot, twice.",
     600, 4800, 2, 0, 79, 21, 1500, 2, {0, 0}},  // 79
    {"Lucky Opal", "Edna Pike",
     "Lucky Opal plays at the Garage and learned the game on a table with a dead cushion.",
     10, 50, 0, 0, 80, 2, 1000, 0, {0, 0}},  // 80
    {"Sly Elmer", "Trudy Truesdale",
     "Sly Elmer runs Hard Times. Beat Sly Elmer for the stake and the door to the next hall opens; lose and Sly Elmer keeps your money and your pride.",
     40000, 40000, 4, 0, 81, 5, 2250, 5, {0, 0}},  // 81
    {"Chalky Abner", "Clem Wrenfield",
     "Chalky Abner plays at the Hawg Pen and gives away nothing, not even a smile.",
     150, 750, 1, 0, 82, 23, 1250, 1, {0, 0}},  // 82
    {"Lucky Etta", "Silas Okafor",
     "Lucky Etta plays at the Pit Stop and leaves safeties that make grown players sigh.",
     400, 3200, 2, 0, 83, 25, 1500, 2, {0, 0}},  // 83
    {"Rusty Boyd", "Lottie Kettle",
     "Rusty Boyd plays at Deep Pockets and plays every rack like the money is already in the pocket.",
     1800, 18000, 3, 0, 84, 34, 1750, 3, {0, 0}},  // 84
    {"Little Virgil", "Lou Brandt",
     "Little Virgil plays at the Hawg Pen and talks the whole time you are down on a shot.",
     100, 800, 1, 0, 85, 34, 1250, 1, {0, 0}},  // 85
    {"Lefty Opal", "Pearl Barrow",
     "Lefty Opal plays at Deep Pockets and never says a word until the last ball drops.",
     1800, 18000, 3, 0, 86, 11, 1750, 3, {0, 0}},  // 86
    {"Little Flo", "Vera Truesdale",
     "Little Flo plays at the Hawg Pen and has not paid for a drink here in years.",
     100, 800, 1, 0, 87, 23, 1250, 1, {0, 0}},  // 87
    {"Cool Gus", "Pearl Mendez",
     "Cool Gus plays at Hard Times and never says a word until the last ball drops.",
     6000, 48000, 4, 0, 88, 24, 2000, 4, {0, 0}},  // 88
    {"Rail Gus", "Dot Okafor",
     "Rail Gus plays at the Garage and swears the table rolls off toward the door.",
     10, 40, 0, 0, 89, 26, 1000, 0, {0, 0}},  // 89
    {"Doc Vera", "Vera Okafor",
     "Doc Vera plays at Deep Pockets and hums while lining up.",
     600, 4800, 3, 0, 90, 19, 1750, 3, {0, 0}},  // 90
    {"Smokey Flo", "Cyrus Dobbs",
     "Smokey Flo plays at the Hawg Pen and never leaves a ball hanging in the jaws.",
     50, 200, 1, 0, 91, 32, 1250, 1, {0, 0}},  // 91
    {"Little Winnie", "Boyd Pruitt",
     "Little Winnie plays at the Pit Stop and never says a word until the last ball drops.",
     600, 4800, 2, 0, 92, 29, 1500, 2, {0, 0}},  // 92
    {"Sharp Etta", "Dot Okafor",
     "Sharp Etta plays at Deep Pockets and never says a word until the last ball drops.",
     1800, 9000, 3, 0, 93, 28, 1750, 3, {0, 0}},  // 93
    {"Smokey Edna", "Cyrus Ashby",
     "Smokey Edna plays at the Garage and likes the long rail more than anyone should.",
     10, 80, 0, 0, 94, 29, 1000, 0, {0, 0}},  // 94
    {"Smokey Etta", "Ida Truesdale",
     "Smokey Etta runs Hard Times. Beat Smokey Etta for the stake and the door to the next hall opens; lose and Smokey Etta keeps your money and your pride.",
     60000, 60000, 4, 0, 95, 20, 2250, 5, {0, 0}},  // 95
    {"Kick Boyd", "Nell Ambrose",
     "Kick Boyd plays at the Hawg Pen and plays the percentages and the percentages usually pay.",
     150, 600, 1, 0, 96, 7, 1250, 1, {0, 0}},  // 96
    {"Rusty Ned", "Winnie Haskins",
     "Rusty Ned plays at the Pit Stop and plays the percentages and the percentages usually pay.",
     600, 2400, 2, 0, 97, 23, 1500, 2, {0, 0}},  // 97
    {"Lefty Cyrus", "Amos Salazar",
     "Lefty Cyrus plays at Hard Times and keeps a lucky cube in a shirt pocket.",
     4000, 32000, 4, 0, 98, 32, 2000, 4, {0, 0}},  // 98
    {"Little Boyd", "Gus Salazar",
     "Little Boyd plays at Hard Times and can kick out of any snooker you leave.",
     4000, 20000, 4, 0, 99, 24, 2000, 4, {0, 0}},  // 99
    {"Kick Homer", "Opal Pruitt",
     "Kick Homer runs the Pit Stop. Beat Kick Homer for the stake and the door to the next hall opens; lose and Kick Homer keeps your money and your pride.",
     5000, 5000, 2, 0, 100, 9, 1750, 3, {0, 0}},  // 100
    {"Lucky Pearl", "Mabel Pruitt",
     "Lucky Pearl plays at Deep Pockets and likes the long rail more than anyone should.",
     1800, 14400, 3, 0, 101, 24, 1750, 3, {0, 0}},  // 101
    {"Slick Floyd", "Winnie Varga",
     "Slick Floyd plays at Deep Pockets and has not paid for a drink here in years.",
     600, 3000, 3, 0, 102, 8, 1750, 3, {0, 0}},  // 102
    {"Bank Shot Virgil", "Homer Marsh",
     "Bank Shot Virgil plays at the Garage and plays the percentages and the percentages usually pay.",
     20, 80, 0, 0, 103, 21, 1000, 0, {0, 0}},  // 103
    {"Dizzy Etta", "Nell Mendez",
     "Dizzy Etta plays at the Garage and hums while lining up.",
     30, 150, 0, 0, 104, 7, 1000, 0, {0, 0}},  // 104
    {"Smokey Nell", "Flo Mendez",
     "Smokey Nell plays at the Hawg Pen and plays fast and gets faster when behind.",
     150, 1200, 1, 0, 105, 22, 1250, 1, {0, 0}},  // 105
    {"Masse Flo", "Boyd Pruitt",
     "Masse Flo plays at Hard Times and plays every rack like the money is already in the pocket.",
     6000, 60000, 4, 0, 106, 14, 2000, 4, {0, 0}},  // 106
    {"Break Hattie", "Lou Quigley",
     "Break Hattie plays at the Pit Stop and can kick out of any snooker you leave.",
     200, 1000, 2, 0, 107, 7, 1500, 2, {0, 0}},  // 107
    {"Masse Rufus", "Ida Delacroix",
     "Masse Rufus plays at Hard Times and plays every rack like the money is already in the pocket.",
     2000, 16000, 4, 0, 108, 33, 2000, 4, {0, 0}},  // 108
    {"Little Abner", "Homer Lindqvist",
     "Little Abner plays at the Hawg Pen and plays the percentages and the percentages usually pay.",
     100, 1000, 1, 0, 109, 13, 1250, 1, {0, 0}},  // 109
    {"Cool Elmer", "Ned Okafor",
     "Cool Elmer plays at Deep Pockets and never says a word until the last ball drops.",
     600, 6000, 3, 0, 110, 10, 1750, 3, {0, 0}},  // 110
    {"Big Mabel", "Boyd Barrow",
     "Big Mabel plays at Hard Times and chalks after every shot, twice.",
     2000, 10000, 4, 0, 111, 25, 2000, 4, {0, 0}},  // 111
    {"Steady Winnie", "Abner Varga",
     "Steady Winnie plays at the Pit Stop and plays every rack like the money is already in the pocket.",
     200, 1000, 2, 0, 112, 25, 1500, 2, {0, 0}},  // 112
    {"Dizzy Homer", "Dot Salazar",
     "Dizzy Homer plays at the Pit Stop and likes the long rail more than anyone should.",
     400, 4000, 2, 0, 113, 29, 1500, 2, {0, 0}},  // 113
    {"Break Virgil", "Gus Wrenfield",
     "Break Virgil plays at the Garage and never says a word until the last ball drops.",
     30, 150, 0, 0, 114, 6, 1000, 0, {0, 0}},  // 114
    {"Lucky Floyd", "Clem Brandt",
     "Lucky Floyd plays at the Pit Stop and can kick out of any snooker you leave.",
     200, 1000, 2, 0, 115, 7, 1500, 2, {0, 0}},  // 115
    {"Chalky Luther", "Lottie Wrenfield",
     "Chalky Luther plays at Deep Pockets and plays the percentages and the percentages usually pay.",
     600, 2400, 3, 0, 116, 6, 1750, 3, {0, 0}},  // 116
    {"Nine Ball Lottie", "Vera Ogden",
     "Nine Ball Lottie drifts between halls looking for a game and shoots with a house cue out of spite.",
     20, 80, 0, 0, 117, 14, 1081, 0, {0, 0}},  // 117
    {"Masse Trudy", "Luther Kimura",
     "Masse Trudy drifts between halls looking for a game and leaves safeties that make grown players sigh.",
     -1, -1, 0, 0, 118, 3, 1190, 0, {0, 0}},  // 118
    {"Slick Luther", "Clem Quigley",
     "Slick Luther drifts between halls looking for a game and talks the whole time you are down on a shot.",
     -1, -1, 1, 0, 119, 23, 1320, 1, {0, 0}},  // 119
    {"Sunny Gus", "Nell Salazar",
     "Sunny Gus drifts between halls looking for a game and shoots with a house cue out of spite.",
     100, 400, 1, 0, 120, 3, 1460, 1, {0, 0}},  // 120
    {"Cool Clem", "Vera Castell",
     "Cool Clem drifts between halls looking for a game and learned the game on a table with a dead cushion.",
     -1, -1, 2, 0, 121, 27, 1555, 2, {0, 0}},  // 121
    {"Corner Silas", "Ruby Haskins",
     "Corner Silas drifts between halls looking for a game and shoots with a house cue out of spite.",
     -1, -1, 2, 0, 122, 2, 1640, 2, {0, 0}},  // 122
    {"Quick Ruby", "Lottie Varga",
     "Quick Ruby drifts between halls looking for a game and learned the game on a table with a dead cushion.",
     -1, -1, 2, 0, 123, 3, 1730, 2, {0, 0}},  // 123
    {"Steady Edna", "Rufus Horne",
     "Steady Edna drifts between halls looking for a game and has not paid for a drink here in years.",
     1200, 4800, 3, 0, 124, 31, 1805, 3, {0, 0}},  // 124
    {"Sly Luther", "Floyd Haskins",
     "Sly Luther drifts between halls looking for a game and hums while lining up.",
     -1, -1, 3, 0, 125, 21, 1890, 3, {0, 0}},  // 125
    {"Rusty Mabel", "Ned Ambrose",
     "Rusty Mabel drifts between halls looking for a game and leaves safeties that make grown players sigh.",
     1200, 4800, 3, 0, 126, 23, 1975, 3, {0, 0}},  // 126
    {"Lucky Jasper", "Flo Dobbs",
     "Lucky Jasper drifts between halls looking for a game and talks the whole time you are down on a shot.",
     -1, -1, 4, 0, 127, 4, 2060, 4, {0, 0}},  // 127
    {"Player 1", "Player 1", "", -1, -1, 0, 0, 128, 0, 1200, 0, {0, 0}},  // 128
    {"Player 2", "Player 2", "", -1, -1, 0, 0, 129, 0, 1200, 0, {0, 0}},  // 129
    // 130-160: bound to the player profiles when the roster is created.
};
