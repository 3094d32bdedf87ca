# Statistics query over the statistics tables (tBRDF*): the conditions and result fields of both
# query kinds are described under this template.
template BR_1&6.cll path=cell/Search/br_1&6.cll dictionary=0
include parts/search.inc
include parts/search_results.inc
