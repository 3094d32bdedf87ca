# Statistics query over the statements of module N: the sheets of BR_1&6.cll, whose condition and
# result rows it shares (the query replaces the table names by the vBR3_ views).
template BR_1&5.cll path=cell/Search/br_1&5.cll dictionary=0 searchrows=0
include parts/search.inc
