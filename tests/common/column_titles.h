#pragma once
// The sixteen titles of the call table's columns, written out once for the tests (UTF-8),
// in the table's order: what the window's titles, the report's and the CSV's are
// compared with.
#include <array>
#include <string>

inline const std::array<std::string, 16> Column_Titles{"№",
                                                       "Модуль",
                                                       "Тип вызова",
                                                       "Состояние",
                                                       "Отбой",
                                                       "Дата набора",
                                                       "Время набора",
                                                       "Ожидание",
                                                       "Дата разговора",
                                                       "Время разговора",
                                                       "Продолжительность разговора",
                                                       "№ Линейный вызывающего",
                                                       "№ Списочный вызывающего",
                                                       "АОН вызывающего",
                                                       "№ Линейный вызываемого",
                                                       "№ Списочный вызываемого"};
